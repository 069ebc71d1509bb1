// The page as it stands after loading: its cells, texts and layout, in
// Chromium against the real gridwick.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { BOLD, ORIGIN, helpDisplay, launchBrowser, openPage, startServer } from './browser.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await startServer([]);
  browser = await launchBrowser();
  page = await openPage(browser.context);
});

after(async () => {
  await server?.stop();
  await browser?.close();
});

const boxOf = (selector) => page.$eval(selector, (element) => element.getBoundingClientRect().toJSON());

describe('after loading', () => {
  test('the grid has 81 empty cells in row order and the help box is hidden', async () => {
    const cells = await page.$$eval('#grid input', (inputs) => inputs.map((input) => ({
      id: input.id,
      row: input.dataset.row,
      col: input.dataset.col,
      maxLength: input.maxLength,
      type: input.type,
      value: input.value,
    })));
    const expected = Array.from({ length: 81 }, (_, k) => {
      const [row, col] = [Math.floor(k / 9), k % 9];
      return { id: `cell-${row}-${col}`, row: `${row}`, col: `${col}`, maxLength: 1, type: 'text', value: '' };
    });
    assert.deepEqual(cells, expected);
    assert.equal(await page.$$eval('#grid > tr', (rows) => rows.length), 9);
    assert.equal(await helpDisplay(page), 'none');
    assert.equal(await page.title(), 'Gridwick');
  });

  test('the page loads nothing else and connects to the fixed address', async () => {
    const loaded = page.requests.filter((url) => !url.endsWith('/favicon.ico'));
    assert.deepEqual(loaded, [`${ORIGIN}/`]);
    assert.deepEqual(page.websockets, ['ws://127.0.0.1:3030/ws']);
  });

  test('buttons show their label with the shortcut letter bold and underlined', async () => {
    for (const [selector, label] of [
      ['#findSolutionButton', 'Find Solution'],
      ['#reinitialiseGridValuesButton', 'Reset Grid'],
      ['#helpButton', 'Help'],
    ]) {
      const shown = await page.$eval(selector, (button) => {
        const mark = button.querySelector('u');
        const style = getComputedStyle(mark);
        return { text: button.textContent, mark: mark.textContent, weight: style.fontWeight, line: style.textDecorationLine };
      });
      assert.deepEqual(shown, { text: label, mark: label[0], weight: BOLD, line: 'underline' }, selector);
    }
    assert.match(await page.$eval('#controls', (controls) => controls.textContent), /Grid\s*\u00a0{12}\s*Help/);
  });

  test('the help box explains every shortcut', async () => {
    const paragraphs = await page.$$eval('.modal-box p', (ps) => ps.map((p) => p.textContent));
    assert.deepEqual(paragraphs, [
      'Gridwick',
      'Enter the starting values in the grid and click on the Find Solution button to find the solution.',
      'Alt + F: Find Solution',
      'Alt + R: Reset Grid',
      'Alt + G: Move focus to top-left cell',
      'Alt + H: Help',
      'Alt + O: Exit Help',
      'Keyboard arrow keys may also be used to navigate around the grid.',
      'In the grid, initial values will be shown in green; solved values will be shown in red.',
    ]);
    assert.equal(await page.textContent('.modal-box .close-btn'), 'OK');
  });
});

describe('layout', () => {
  test('the grid is centred in the window', async () => {
    const table = await boxOf('table');
    const { width } = page.viewportSize();
    assert.ok(Math.abs(table.x + table.width / 2 - width / 2) <= 1, `table at ${table.x}..${table.x + table.width}`);
  });

  test('thick lines frame the grid and its 3x3 boxes', async () => {
    // With collapsed borders, the space between two neighbouring inputs is
    // the width of the line between their cells plus the cells' padding.
    const boxes = await page.$$eval('#grid input', (inputs) => inputs.map((input) => input.getBoundingClientRect().toJSON()));
    const padding = await page.$eval('#grid td', (td) => parseFloat(getComputedStyle(td).paddingLeft));
    const line = (space, paddings) => Math.round(space - paddings * padding);
    const columnLines = [];
    const rowLines = [];
    for (let i = 0; i < 8; i++) {
      columnLines.push(line(boxes[i + 1].left - boxes[i].right, 2));
      rowLines.push(line(boxes[(i + 1) * 9].top - boxes[i * 9].bottom, 2));
    }
    assert.deepEqual(columnLines, [1, 1, 3, 1, 1, 3, 1, 1]);
    assert.deepEqual(rowLines, [1, 1, 3, 1, 1, 3, 1, 1]);

    const table = await boxOf('table');
    const frame = [
      boxes[0].left - table.left, table.right - boxes[80].right,
      boxes[0].top - table.top, table.bottom - boxes[80].bottom,
    ].map((space) => line(space, 1));
    assert.deepEqual(frame, [3, 3, 3, 3]);
    assert.ok(boxes.every((box) => Math.round(box.width) === Math.round(boxes[0].width)
      && Math.round(box.height) === Math.round(boxes[0].height)), 'all cells of one size');
  });

  test('Help stands at the right end of the controls, apart from the other buttons', async () => {
    const table = await boxOf('table');
    const find = await boxOf('#findSolutionButton');
    const reset = await boxOf('#reinitialiseGridValuesButton');
    const help = await boxOf('#helpButton');
    assert.equal(Math.round(find.left), Math.round(table.left));
    assert.equal(Math.round(help.right), Math.round(table.right));
    assert.equal(Math.round(reset.left - find.right), 20);
    assert.ok(help.left - reset.right > 40, 'a gap before Help');
    assert.ok(find.top > table.bottom, 'buttons under the grid');
  });

  test('the open help box dims the whole window and sits in its middle', async () => {
    await page.click('#helpButton');
    const { width, height } = page.viewportSize();
    const overlay = await boxOf('#customModalHelp');
    const box = await boxOf('.modal-box');
    assert.deepEqual([overlay.x, overlay.y, overlay.width, overlay.height], [0, 0, width, height]);
    assert.ok(Math.abs(box.x + box.width / 2 - width / 2) <= 1);
    assert.ok(Math.abs(box.y + box.height / 2 - height / 2) <= 1);
    // The overlay lies above the grid.
    const table = await boxOf('table');
    const topmost = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y).id, { x: table.x + 2, y: table.y + 2 });
    assert.equal(topmost, 'customModalHelp');
    await page.click('.close-btn');
  });
});
