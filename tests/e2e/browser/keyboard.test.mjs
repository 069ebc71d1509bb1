// Arrow keys, Alt shortcuts and the help box, in Chromium against the real
// gridwick.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  focusedCellId, helpDisplay, launchBrowser, openPage, pressKey, startServer, watchKeydowns,
} from './browser.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await startServer([]);
  browser = await launchBrowser();
  page = await openPage(browser.context);
  await watchKeydowns(page);
});

after(async () => {
  await server?.stop();
  await browser?.close();
});

const press = (key) => pressKey(page, key);

async function closeHelp() {
  await page.evaluate(() => closeCustomAlert());
}

describe('arrow keys in the grid', () => {
  const moves = [
    // [from, key, to]
    ['4-4', 'ArrowUp', '3-4'],
    ['4-4', 'ArrowDown', '5-4'],
    ['4-4', 'ArrowLeft', '4-3'],
    ['4-4', 'ArrowRight', '4-5'],
    ['0-0', 'ArrowDown', '1-0'],
    ['0-0', 'ArrowRight', '0-1'],
    ['8-8', 'ArrowUp', '7-8'],
    ['8-8', 'ArrowLeft', '8-7'],
    // At an edge the focus stays: no wrapping.
    ['0-0', 'ArrowUp', '0-0'],
    ['0-0', 'ArrowLeft', '0-0'],
    ['0-5', 'ArrowUp', '0-5'],
    ['8-8', 'ArrowDown', '8-8'],
    ['8-8', 'ArrowRight', '8-8'],
    ['3-0', 'ArrowLeft', '3-0'],
    ['3-8', 'ArrowRight', '3-8'],
    ['8-2', 'ArrowDown', '8-2'],
  ];

  test('move the focus one cell, and not past the edge', async () => {
    for (const [from, key, to] of moves) {
      await page.focus(`#cell-${from}`);
      const prevented = await press(key);
      assert.equal(await focusedCellId(page), `cell-${to}`, `${key} from ${from}`);
      assert.equal(prevented, true, `${key} from ${from} suppresses the default action`);
    }
  });

  test('at an edge the text cursor does not move either', async () => {
    // Each key, if the browser acted on it, would move the cursor away from
    // where it stands: before or after the cell's digit.
    for (const [cell, key, caret] of [
      ['0-0', 'ArrowLeft', 1], ['2-8', 'ArrowRight', 0], ['0-4', 'ArrowUp', 1], ['8-4', 'ArrowDown', 0],
    ]) {
      await page.fill(`#cell-${cell}`, '5');
      await page.focus(`#cell-${cell}`);
      await page.$eval(`#cell-${cell}`, (input, at) => input.setSelectionRange(at, at), caret);
      await press(key);
      const after = await page.$eval(`#cell-${cell}`, (input) => [input.selectionStart, input.selectionEnd]);
      assert.equal(await focusedCellId(page), `cell-${cell}`, key);
      assert.deepEqual(after, [caret, caret], `cursor after ${key} in ${cell}`);
    }
  });

  test('outside the grid they keep their default action', async () => {
    await page.focus('#findSolutionButton');
    assert.equal(await press('ArrowDown'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'findSolutionButton');
  });
});

describe('Alt shortcuts', () => {
  test('Alt+G focuses the top-left cell from anywhere', async () => {
    for (const start of ['#cell-5-7', '#cell-8-8', '#helpButton']) {
      await page.focus(start);
      assert.equal(await press('Alt+g'), true, `from ${start}`);
      assert.equal(await focusedCellId(page), 'cell-0-0', `from ${start}`);
    }
    await page.evaluate(() => document.activeElement.blur());
    await press('Alt+g');
    assert.equal(await focusedCellId(page), 'cell-0-0', 'with nothing focused');
  });

  test('Alt+H shows the help box and Alt+O hides it again', async () => {
    await page.focus('#cell-3-3');
    assert.equal(await helpDisplay(page), 'none');
    assert.equal(await press('Alt+h'), true);
    assert.equal(await helpDisplay(page), 'flex');
    assert.equal(await press('Alt+o'), true);
    assert.equal(await helpDisplay(page), 'none');
  });

  test('Alt+O does nothing while the help box is hidden', async () => {
    await page.focus('#cell-3-3');
    assert.equal(await press('Alt+o'), false);
    assert.equal(await helpDisplay(page), 'none');
  });

  test('a shortcut needs the lower-case letter', async () => {
    await page.focus('#cell-6-6');
    for (const key of ['Alt+Shift+G', 'Alt+Shift+H']) {
      assert.equal(await press(key), false, key);
    }
    assert.equal(await focusedCellId(page), 'cell-6-6');
    assert.equal(await helpDisplay(page), 'none');

    await page.evaluate(() => showCustomModalHelp());
    assert.equal(await press('Alt+Shift+O'), false);
    assert.equal(await helpDisplay(page), 'flex');
    await closeHelp();
  });

  test('the letters without Alt are typed, not shortcuts', async () => {
    await page.focus('#cell-6-6');
    for (const key of ['g', 'h']) assert.equal(await press(key), false, key);
    assert.equal(await helpDisplay(page), 'none');
    assert.equal(await focusedCellId(page), 'cell-6-6');
  });
});

describe('the help box', () => {
  test('opens with the Help button and closes only with OK', async () => {
    await page.click('#helpButton');
    assert.equal(await helpDisplay(page), 'flex');
    // A click on the dimmed area around the box leaves it open.
    await page.mouse.click(5, 5);
    assert.equal(await helpDisplay(page), 'flex');
    await page.click('.close-btn');
    assert.equal(await helpDisplay(page), 'none');
  });
});
