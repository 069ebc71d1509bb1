// What screen readers, on-screen keyboards and keyboard users get from the
// page: names and roles, the help box as a dialog, the announced outcome, the
// numeric keyboard and the mark of the focused cell, in Chromium against the
// real gridwick.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ALERTS, NO_SOLUTION, PUZZLE, REPEATED_DIGIT, SOLUTION, expectAlert, focusedCellId,
  helpDisplay, launchBrowser, openPage, pressKey, startServer, typeGrid, waitForGrid, watchKeydowns,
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

const focusedId = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.className || null);

describe('names and roles', () => {
  test('the grid is a group named "Sudoku grid" of 81 text boxes named by row and column', async () => {
    const grid = page.getByRole('group', { name: 'Sudoku grid', exact: true });
    const names = (await grid.ariaSnapshot()).split('\n')
      .map((line) => /- textbox "([^"]*)"/.exec(line)?.[1]).filter(Boolean);
    const expected = Array.from({ length: 81 }, (_, k) => `Row ${Math.floor(k / 9) + 1}, column ${k % 9 + 1}`);
    assert.deepEqual(names, expected);

    // The name leads to the cell of that row and column.
    for (const [row, col] of [[0, 0], [3, 4], [8, 8], [0, 8], [8, 0]]) {
      const cell = page.getByRole('textbox', { name: `Row ${row + 1}, column ${col + 1}`, exact: true });
      assert.equal(await cell.getAttribute('id'), `cell-${row}-${col}`);
    }
  });

  test('every cell asks for the numeric keyboard', async () => {
    const modes = await page.$$eval('#grid input', (inputs) => inputs.map((input) => input.inputMode));
    assert.deepEqual(modes, Array(81).fill('numeric'));
  });
});

describe('the help box as a dialog', () => {
  const dialog = () => page.getByRole('dialog', { name: 'Help', exact: true });

  test('is a modal dialog named "Help", hidden until opened, holding the help and OK', async () => {
    assert.equal(await dialog().count(), 0, 'hidden dialogs are not in the accessibility tree');
    await page.click('#helpButton');
    assert.equal(await dialog().isVisible(), true);
    assert.equal(await dialog().getAttribute('aria-modal'), 'true');
    const snapshot = await dialog().ariaSnapshot();
    assert.match(snapshot, /Alt \+ O: Exit Help/);
    assert.match(snapshot, /- button "OK"/);
    await page.click('.close-btn');
    assert.equal(await dialog().count(), 0);
  });

  test('opening moves the focus to OK, closing brings it back', async () => {
    for (const [opener, open, close] of [
      ['#helpButton', () => page.click('#helpButton'), () => page.click('.close-btn')],
      ['#cell-3-3', () => page.keyboard.press('Alt+h'), () => page.keyboard.press('Alt+o')],
      ['#cell-5-2', () => page.keyboard.press('Alt+h'), () => page.keyboard.press('Enter')],
      ['#cell-7-7', () => page.keyboard.press('Alt+h'), () => page.keyboard.press('Escape')],
    ]) {
      await page.focus(opener);
      await open();
      assert.equal(await focusedId(), 'close-btn', `opened from ${opener}`);
      await close();
      assert.equal(await helpDisplay(page), 'none', `closed, opened from ${opener}`);
      assert.equal(`#${await focusedId()}`, opener);
    }
  });

  test('Escape closes it as OK does, and does nothing while it is hidden', async () => {
    await page.focus('#cell-4-4');
    assert.equal(await press('Escape'), false, 'Escape keeps its default action while the box is hidden');
    assert.equal(await focusedCellId(page), 'cell-4-4');

    await page.keyboard.press('Alt+h');
    assert.equal(await press('Escape'), true);
    assert.equal(await helpDisplay(page), 'none');
  });

  test('Tab and Shift+Tab keep the focus on OK while it is shown', async () => {
    await page.focus('#cell-2-2');
    await page.keyboard.press('Alt+h');
    for (const key of ['Tab', 'Shift+Tab', 'Tab']) {
      assert.equal(await press(key), true, key);
      assert.equal(await focusedId(), 'close-btn', key);
    }
    // A click on the dimmed area drops the focus; Tab brings it back to OK.
    await page.mouse.click(5, 5);
    await page.keyboard.press('Tab');
    assert.equal(await focusedId(), 'close-btn');
    await page.keyboard.press('Escape');
    assert.equal(await focusedCellId(page), 'cell-2-2');
  });

  test('a focus moved out of the box by Alt+G stays where it went', async () => {
    await page.focus('#cell-6-6');
    await page.keyboard.press('Alt+h');
    await page.keyboard.press('Alt+g');
    assert.equal(await focusedCellId(page), 'cell-0-0');
    await page.evaluate(() => closeCustomAlert());
    assert.equal(await focusedCellId(page), 'cell-0-0');
  });
});

describe('the announced outcome', () => {
  const status = () => page.getByRole('status');
  const announced = () => status().textContent();

  test('a status line, not shown, reads out the solution and each verdict beside its alert', async () => {
    const solving = await openPage(browser.context);
    const line = solving.getByRole('status');
    assert.equal(await line.textContent(), '');
    const box = await line.boundingBox();
    assert.ok(box.width <= 1 && box.height <= 1, `status line of ${box.width}x${box.height} pixels`);

    await typeGrid(solving, PUZZLE);
    await solving.click('#findSolutionButton');
    await waitForGrid(solving, SOLUTION);
    assert.equal(await line.textContent(), 'Solution found.');

    for (const [grid, alert] of [[NO_SOLUTION, ALERTS.noSolution], [REPEATED_DIGIT, ALERTS.invalidGrid]]) {
      await solving.click('#reinitialiseGridValuesButton');
      await typeGrid(solving, grid);
      assert.equal(await expectAlert(solving, () => solving.click('#findSolutionButton')), alert);
      assert.equal(await line.textContent(), alert);
    }
  });

  test('the same verdict twice is a new announcement', async () => {
    await typeGrid(page, REPEATED_DIGIT);
    assert.equal(await expectAlert(page, () => page.click('#findSolutionButton')), ALERTS.invalidGrid);
    await page.evaluate(() => { window.firstAnnouncement = document.querySelector('[role="status"]').firstChild; });
    assert.equal(await expectAlert(page, () => page.click('#findSolutionButton')), ALERTS.invalidGrid);
    assert.equal(await announced(), ALERTS.invalidGrid);
    assert.equal(await page.evaluate(() =>
      document.querySelector('[role="status"]').firstChild !== window.firstAnnouncement), true,
    'the text is replaced by a new one, which screen readers read again');
    await page.click('#reinitialiseGridValuesButton');
  });
});

describe('the focused cell', () => {
  const looks = (selector) => page.$eval(selector, (input) => {
    const style = getComputedStyle(input);
    const cell = getComputedStyle(input.parentElement);
    return { background: style.backgroundColor, cellBackground: cell.backgroundColor, outline: style.outlineStyle };
  });

  test('has a background of its own and no outline; the mark follows the focus', async () => {
    await page.focus('#cell-4-4');
    const unfocused = await looks('#cell-4-5');
    const focused = await looks('#cell-4-4');
    assert.notEqual(focused.background, unfocused.background);
    assert.equal(focused.cellBackground, focused.background, 'the whole cell is marked');
    assert.equal(focused.outline, 'none');

    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await looks('#cell-4-5'), focused);
    assert.deepEqual(await looks('#cell-4-4'), unfocused);
    await page.evaluate(() => document.activeElement.blur());
    assert.deepEqual(await looks('#cell-4-5'), unfocused);
  });

  test('is marked with the system highlight when the system forces its colours', async () => {
    await page.emulateMedia({ forcedColors: 'active' });
    try {
      await page.focus('#cell-1-1');
      const focused = await looks('#cell-1-1');
      const highlight = await page.evaluate(() => {
        const probe = document.createElement('div');
        probe.style.forcedColorAdjust = 'none';
        probe.style.backgroundColor = 'Highlight';
        document.body.append(probe);
        const colour = getComputedStyle(probe).backgroundColor;
        probe.remove();
        return colour;
      });
      assert.equal(focused.background, highlight);
      assert.notEqual((await looks('#cell-1-2')).background, highlight);
      assert.equal(focused.outline, 'none');
    } finally {
      await page.emulateMedia({ forcedColors: 'none' });
    }
  });
});
