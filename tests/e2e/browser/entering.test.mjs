// Bringing a puzzle in: pasting a whole one through the clipboard, and typing
// over a digit however its cell got the focus, in Chromium against the real
// gridwick.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ALERTS, BOLD, GREEN, PUZZLE, RED, SOLUTION, allowClipboard, cellId, displayedGrid, expectAlert,
  focusedCellId, launchBrowser, openPage, pasteText, readCells, startServer, typeGrid, waitForGrid,
} from './browser.mjs';

const EMPTY_GRID = '0'.repeat(81);

let server;
let browser;

before(async () => {
  server = await startServer([]);
  browser = await launchBrowser();
  await allowClipboard(browser.context);
});

after(async () => {
  await server?.stop();
  await browser?.close();
});

// Each test gets a tab of its own; earlier tabs stay open (closing one would
// stop the program).
const newPage = () => openPage(browser.context);

// The 9 rows of a grid text, each a list of its 9 characters.
const gridRows = (grid) => Array.from({ length: 9 }, (_, row) => [...grid.slice(row * 9, row * 9 + 9)]);
const dotted = (grid) => grid.replaceAll('0', '.');

// A grid text written out in the common layouts that people copy from web
// pages, forums and programs.
const LAYOUTS = {
  'one line of dots': (grid) => dotted(grid),
  'one line of digits with zeros': (grid) => grid,
  '9 lines of digits, Windows line ends': (grid) => `${gridRows(grid).map((row) => row.join('')).join('\r\n')}\r\n`,
  '9x9 with | - + separators': (grid) => {
    const line = (row) => [0, 3, 6].map((at) => row.slice(at, at + 3).join(' ')).join(' | ');
    const rows = gridRows(dotted(grid)).map(line);
    return [...rows.slice(0, 3), '------+-------+------', ...rows.slice(3, 6), '------+-------+------', ...rows.slice(6)]
      .join('\n');
  },
  'framed with +, - and |, tab-indented': (grid) => {
    const rule = '\t+-------+-------+-------+';
    const line = (row) => `\t| ${[0, 3, 6].map((at) => row.slice(at, at + 3).join(' ')).join(' | ')} |`;
    const rows = gridRows(dotted(grid)).map(line);
    return [rule, ...rows.slice(0, 3), rule, ...rows.slice(3, 6), rule, ...rows.slice(6), rule].join('\n');
  },
  'box-drawing characters': (grid) => {
    const line = (row) => `│${[0, 3, 6].map((at) => row.slice(at, at + 3).join(' ')).join('│')}│`;
    const rows = gridRows(grid).map(line);
    const rule = (left, middle, right) => `${left}${['─────', '─────', '─────'].join(middle)}${right}`;
    return [rule('┌', '┬', '┐'), ...rows.slice(0, 3), rule('├', '┼', '┤'), ...rows.slice(3, 6),
      rule('├', '┼', '┤'), ...rows.slice(6), rule('└', '┴', '┘')].join('\n');
  },
  'comma-separated rows': (grid) => gridRows(grid).map((row) => row.join(',')).join('\n'),
};

describe('pasting a whole puzzle', () => {
  for (const [layout, write] of Object.entries(LAYOUTS)) {
    test(`written as ${layout} fills the grid from the top-left cell, digits green`, async () => {
      const page = await newPage();
      const text = write(PUZZLE);
      await pasteText(page, '#cell-4-6', text);
      assert.equal(await displayedGrid(page), PUZZLE, text);
      for (const [index, cell] of (await readCells(page)).entries()) {
        if (cell.value) assert.equal(cell.color, GREEN, `colour of cell ${index}`);
      }
      assert.equal(await focusedCellId(page), 'cell-4-6', 'the focus stays in the cell');
    });
  }

  test('replaces a solved grid, and the pasted puzzle solves', async () => {
    const page = await newPage();
    await typeGrid(page, PUZZLE);
    await page.click('#findSolutionButton');
    await waitForGrid(page, SOLUTION);

    // Every cell the solver filled is red; the paste empties each of them.
    const other = `${'0'.repeat(80)}7`;
    await pasteText(page, cellId(0), dotted(other));
    assert.equal(await displayedGrid(page), other);
    assert.equal((await readCells(page))[80].color, GREEN);

    await pasteText(page, cellId(80), LAYOUTS['9x9 with | - + separators'](PUZZLE));
    await page.keyboard.press('Alt+f');
    await waitForGrid(page, SOLUTION);
    (await readCells(page)).forEach((cell, index) =>
      assert.equal(cell.color, PUZZLE[index] === '0' ? RED : GREEN, `colour of cell ${index}`));
  });

  describe('any other text is pasted as into any text box, one digit 1 to 9 kept', () => {
    const cases = [
      // [what, text, the pasted cell shows]
      ['a single digit', '7', '7'],
      ['several digits', '4213', '4'],
      ['a word', 'sudoku', ''],
      ['80 cells', dotted(PUZZLE).slice(1), '6'],
      ['82 cells', `${PUZZLE}5`, '5'],
      ['81 cells and a letter', `${PUZZLE.slice(0, 40)}x${PUZZLE.slice(40)}`, '5'],
      ['81 cells with a title', `Puzzle 1\n${PUZZLE}`, ''],
      ['81 cells with * for empty', PUZZLE.replaceAll('0', '*'), '5'],
      ['a zero', '0', ''],
    ];

    test('into an empty cell, the rest of the grid unchanged', async () => {
      const page = await newPage();
      // One digit stands elsewhere in the grid and must stay.
      await page.focus(cellId(80));
      await page.keyboard.type('2');
      const grid = `${EMPTY_GRID.slice(0, 80)}2`;
      for (const [what, text, shows] of cases) {
        await page.fill(cellId(10), '');
        await pasteText(page, cellId(10), text);
        const cells = await readCells(page);
        assert.equal(cells[10].value, shows, what);
        if (shows) assert.equal(cells[10].color, GREEN, what);
        assert.equal(await displayedGrid(page), grid.slice(0, 10) + (shows || '0') + grid.slice(11), what);
      }
    });

    test('into a filled cell, nothing changes', async () => {
      const page = await newPage();
      await page.focus(cellId(10));
      await page.keyboard.type('3');
      for (const [what, text] of cases) {
        await pasteText(page, cellId(10), text);
        assert.equal(await displayedGrid(page), `${EMPTY_GRID.slice(0, 10)}3${EMPTY_GRID.slice(11)}`, what);
      }
    });
  });
});

describe('typing over a digit', () => {
  // A filled cell in column 4, its neighbours to the left and above, and
  // how each way of reaching it gives it the focus.
  const cell = '#cell-3-4';
  const ways = [
    ['a click at its right edge', (page) => clickAt(page, cell, 0.9)],
    ['a click at its left edge', (page) => clickAt(page, cell, 0.1)],
    ['ArrowRight from the cell before', async (page) => { await page.focus('#cell-3-3'); await page.keyboard.press('ArrowRight'); }],
    ['ArrowDown from the cell above', async (page) => { await page.focus('#cell-2-4'); await page.keyboard.press('ArrowDown'); }],
    ['Tab from the cell before', async (page) => { await page.focus('#cell-3-3'); await page.keyboard.press('Tab'); }],
    ['a click into it after typing in it', async (page) => {
      await page.focus(cell);
      await page.keyboard.type('7');
      await clickAt(page, cell, 0.5);
    }],
  ];

  async function clickAt(page, selector, across) {
    const box = await page.locator(selector).boundingBox();
    await page.mouse.click(box.x + box.width * across, box.y + box.height / 2);
  }

  async function fillCell(page, digit) {
    await page.focus(cell);
    await page.keyboard.press('Backspace');
    await page.keyboard.type(digit);
    await page.focus('#cell-8-8');
  }

  const shown = (page) => page.$eval(cell, (input) => ({ value: input.value, color: getComputedStyle(input).color }));

  test('the first digit typed replaces it, in green, however the cell got the focus', async () => {
    const page = await newPage();
    for (const [how, reach] of ways) {
      await fillCell(page, '5');
      await reach(page);
      assert.equal(await focusedCellId(page), 'cell-3-4', how);
      await page.keyboard.type('8');
      assert.deepEqual(await shown(page), { value: '8', color: GREEN }, how);
      // Later keystrokes keep to one character, as in an empty cell.
      await page.keyboard.type('9');
      assert.equal((await shown(page)).value, '8', `a second digit after ${how}`);
    }
  });

  test('keys that are not digits 1 to 9 leave the digit', async () => {
    const page = await newPage();
    await fillCell(page, '6');
    for (const key of ['0', 'a', ' ', '.', '²']) {
      await clickAt(page, cell, 0.9);
      await page.keyboard.type(key);
      assert.equal((await shown(page)).value, '6', JSON.stringify(key));
    }
  });

  test('a solved digit typed over turns green, and the grid is sent as shown', async () => {
    const page = await newPage();
    await typeGrid(page, PUZZLE);
    await page.click('#findSolutionButton');
    await waitForGrid(page, SOLUTION);
    // Cell 2 holds a solved 7; a 4 there repeats a 4 of its row and its box.
    const index = 2;
    assert.equal((await readCells(page))[index].color, RED);
    await clickAt(page, cellId(index), 0.5);
    await page.keyboard.type('4');
    assert.deepEqual((await readCells(page))[index], { value: '4', color: GREEN, weight: BOLD });
    assert.equal(await expectAlert(page, () => page.keyboard.press('Alt+f')), ALERTS.invalidGrid);
    assert.equal(await page.evaluate(() => window.gridInitialAndResult.initial),
      `${SOLUTION.slice(0, index)}4${SOLUTION.slice(index + 1)}`);
  });
});
