// The page as it stands after loading: its cells, texts and layout, in
// Chromium against the real gridwick.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { BOLD, ORIGIN, gridLines, helpDisplay, launchBrowser, openPage, startServer } from './browser.mjs';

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
    const { columns, rows, frame, sizes } = await gridLines(page);
    assert.deepEqual(columns, [1, 1, 3, 1, 1, 3, 1, 1]);
    assert.deepEqual(rows, [1, 1, 3, 1, 1, 3, 1, 1]);
    assert.deepEqual(frame, [3, 3, 3, 3]);
    assert.ok(sizes.every((size) => Math.round(size.width) === Math.round(sizes[0].width)
      && Math.round(size.height) === Math.round(sizes[0].height)), 'all cells of one size');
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

describe('narrow and short windows', () => {
  let narrow;

  before(async () => {
    narrow = await openPage(browser.context);
  });

  // The boxes of the heading, the grid and the buttons, and how far the
  // page reaches to the right, at a window size.
  async function layoutAt(width, height = 800) {
    await narrow.setViewportSize({ width, height });
    return narrow.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
      return {
        parts: {
          heading: box('h1'),
          table: box('table'),
          find: box('#findSolutionButton'),
          reset: box('#reinitialiseGridValuesButton'),
          help: box('#helpButton'),
        },
        scrollWidth: document.documentElement.scrollWidth,
        clientWidth: document.documentElement.clientWidth,
      };
    });
  }

  const centre = (box) => box.top + box.height / 2;

  for (const width of [390, 360, 320]) {
    test(`at ${width} pixels the grid and the buttons fit the window, in one row under the grid`, async () => {
      const { parts, scrollWidth, clientWidth } = await layoutAt(width);
      assert.equal(scrollWidth, clientWidth, 'nothing to scroll sideways');
      for (const [name, box] of Object.entries(parts)) {
        assert.ok(box.left >= 0 && box.right <= width, `${name} at ${box.left}..${box.right}`);
      }
      const { table, find, reset, help } = parts;
      assert.ok(Math.abs(table.left + table.width / 2 - width / 2) <= 1, 'the grid is centred');
      assert.equal(Math.round(find.left), Math.round(table.left));
      assert.equal(Math.round(help.right), Math.round(table.right));
      assert.ok(find.top > table.bottom, 'buttons under the grid');
      assert.ok(Math.abs(centre(find) - centre(help)) <= 1 && Math.abs(centre(reset) - centre(help)) <= 1, 'one row');
      assert.ok(reset.left > find.right && help.left > reset.right, 'in their order');

      const { columns, rows, frame, sizes } = await gridLines(narrow);
      assert.deepEqual(columns, [1, 1, 3, 1, 1, 3, 1, 1]);
      assert.deepEqual(rows, [1, 1, 3, 1, 1, 3, 1, 1]);
      assert.deepEqual(frame, [3, 3, 3, 3]);
      assert.ok(sizes.every((size) => Math.abs(size.width - sizes[0].width) < 0.5
        && Math.abs(size.height - sizes[0].width) < 0.5), 'square cells, all of one size');
      assert.ok(sizes[0].width >= 28, `cells of ${sizes[0].width} pixels`);
    });
  }

  test('a window narrower than the page scrolls to all of it, nothing left of the window', async () => {
    const { parts, scrollWidth } = await layoutAt(200);
    for (const [name, box] of Object.entries(parts)) {
      assert.ok(box.left >= 0 && box.right <= scrollWidth, `${name} at ${box.left}..${box.right}`);
    }
  });

  test('at desktop widths the page is laid out as in the widest window', async () => {
    // Each part's size and its place relative to the grid's top-left corner.
    const relative = ({ parts }) => Object.fromEntries(Object.entries(parts).map(([name, box]) => [name,
      [box.left - parts.table.left, box.top - parts.table.top, box.width, box.height].map(Math.round)]));
    const widest = relative(await layoutAt(1920, 1080));
    assert.deepEqual(widest.table, [0, 0, 486, 486]);
    for (const width of [1280, 800, 521]) {
      assert.deepEqual(relative(await layoutAt(width)), widest, `at ${width} pixels`);
    }
  });

  test('the help box fits a narrow window, and a low window scrolls through it', async () => {
    await layoutAt(320, 640);
    await narrow.click('#helpButton');
    const box = await narrow.$eval('.modal-box', (element) => element.getBoundingClientRect().toJSON());
    assert.ok(box.left >= 0 && box.right <= 320, `help box at ${box.left}..${box.right}`);

    await layoutAt(844, 360);
    const overlay = await narrow.$eval('#customModalHelp', (element) => ({
      top: element.querySelector('.modal-box').getBoundingClientRect().top,
      scrolls: element.scrollHeight > element.clientHeight,
    }));
    assert.deepEqual(overlay, { top: 0, scrolls: true });
    await narrow.click('.close-btn');
    assert.equal(await helpDisplay(narrow), 'none');
  });
});
