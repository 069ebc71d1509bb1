// Typing a puzzle, solving it, the verdict alerts and Reset Grid, in Chromium
// against the real gridwick.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  ALERTS, BOLD, GREEN, NO_SOLUTION, PUZZLE, RED, REPEATED_DIGIT, SOLUTION,
  cellId, displayedGrid, expectAlert, launchBrowser, openPage, readCells,
  startServer, typeGrid, waitForGrid,
} from './browser.mjs';

const EMPTY_GRID = '0'.repeat(81);

let server;
let browser;

before(async () => {
  server = await startServer(['log']);
  browser = await launchBrowser();
});

after(async () => {
  await server?.stop();
  await browser?.close();
});

// Each test gets a tab of its own; earlier tabs stay open (closing one would
// stop the program).
const newPage = () => openPage(browser.context);

function assertSolvedColours(cells, request) {
  cells.forEach((cell, index) => {
    const expected = request[index] === '0' ? RED : GREEN;
    assert.equal(cell.color, expected, `colour of cell ${index}`);
    assert.equal(cell.weight, BOLD, `weight of cell ${index}`);
  });
}

describe('typing into a cell', () => {
  const cases = [
    { keys: '7', shows: '7' },
    { keys: '1', shows: '1' },
    { keys: '9', shows: '9' },
    { keys: '0', shows: '' },
    { keys: 'a', shows: '' },
    { keys: 'X', shows: '' },
    { keys: ' ', shows: '' },
    { keys: '-', shows: '' },
    { keys: '.', shows: '' },
    { keys: 'é', shows: '' },
    { keys: '٣', shows: '' }, // a digit 3 of another script
    { keys: '²', shows: '' },
    { keys: 'a5', shows: '5' },
    { keys: '58', shows: '5' },
  ];

  test('keeps only a single digit 1 to 9, shown in green', async () => {
    const page = await newPage();
    for (const [index, { keys, shows }] of cases.entries()) {
      await page.focus(cellId(index));
      await page.keyboard.type(keys);
      const cell = (await readCells(page))[index];
      assert.equal(cell.value, shows, `typing ${JSON.stringify(keys)}`);
      if (shows) assert.equal(cell.color, GREEN, `colour after typing ${JSON.stringify(keys)}`);
    }
  });
});

describe('solving a typed puzzle', () => {
  for (const [how, press] of [
    ['the Find Solution button', (page) => page.click('#findSolutionButton')],
    ['Alt+F', (page) => page.keyboard.press('Alt+f')],
  ]) {
    test(`by ${how} fills the grid, givens green, solved cells red, all bold`, async () => {
      const page = await newPage();
      await typeGrid(page, PUZZLE);
      await press(page);
      await waitForGrid(page, SOLUTION);
      assertSolvedColours(await readCells(page), PUZZLE);
      assert.deepEqual(await page.evaluate(() => ({ ...window.gridInitialAndResult })),
        { initial: PUZZLE, result: SOLUTION });
      assert.deepEqual(page.alerts, []);
    });
  }

  test('an empty grid is sent as 81 zeros in one JSON message, and solved', async () => {
    const page = await newPage();
    await page.click('#findSolutionButton');
    await page.waitForFunction(() => !retrieveGridValues().includes('0'));
    assert.match(server.readLog(), /\] INFO: Received from client: \{"string_value":"0{81}"\}\n/);
    assertSolvedColours(await readCells(page), EMPTY_GRID);
  });

  test('solving the solved grid again shows every cell green', async () => {
    const page = await newPage();
    await typeGrid(page, PUZZLE);
    await page.click('#findSolutionButton');
    await waitForGrid(page, SOLUTION);
    await page.click('#findSolutionButton');
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#grid input')].every((input) => input.style.color === 'green'));
    assert.equal(await displayedGrid(page), SOLUTION);
    assertSolvedColours(await readCells(page), SOLUTION);
  });

  test('a screenshot of the solved grid', async () => {
    const page = await newPage();
    await typeGrid(page, PUZZLE);
    await page.click('#findSolutionButton');
    await waitForGrid(page, SOLUTION);
    await page.mouse.move(0, 0);
    const artifacts = path.join(process.env.GRIDWICK_BUILD_DIR ?? os.tmpdir(), 'artifacts');
    mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, 'solved-grid.png') });
  });
});

describe('a verdict instead of a solution', () => {
  for (const { grid, alert, why } of [
    { grid: NO_SOLUTION, alert: ALERTS.noSolution, why: 'no solution' },
    { grid: REPEATED_DIGIT, alert: ALERTS.invalidGrid, why: 'a digit repeated in a row' },
  ]) {
    test(`${why}: one alert, and the grid stays as typed`, async () => {
      const page = await newPage();
      await typeGrid(page, grid);
      const typed = await readCells(page);
      assert.equal(await expectAlert(page, () => page.click('#findSolutionButton')), alert);
      assert.deepEqual(await readCells(page), typed);
      assert.equal(await page.evaluate(() => window.gridInitialAndResult.result), EMPTY_GRID);
      assert.deepEqual(page.alerts, [alert]);
    });
  }

  test('a solved grid stays solved when the next request fails', async () => {
    const page = await newPage();
    await typeGrid(page, PUZZLE);
    await page.click('#findSolutionButton');
    await waitForGrid(page, SOLUTION);
    const solved = await readCells(page);
    // Two 4s in the first row of the solved grid.
    await page.fill(cellId(0), '');
    await page.focus(cellId(0));
    await page.keyboard.type('4');
    const edited = await readCells(page);
    assert.equal(await expectAlert(page, () => page.keyboard.press('Alt+f')), ALERTS.invalidGrid);
    assert.deepEqual(await readCells(page), edited);
    assert.equal(await page.evaluate(() => window.gridInitialAndResult.result), SOLUTION);
    assert.notDeepEqual(edited, solved);
  });
});

describe('Reset Grid', () => {
  for (const [how, press] of [
    ['the button', (page) => page.click('#reinitialiseGridValuesButton')],
    ['Alt+R', (page) => page.keyboard.press('Alt+r')],
  ]) {
    test(`by ${how} empties every cell and keeps the stored texts`, async () => {
      const page = await newPage();
      await typeGrid(page, PUZZLE);
      await page.click('#findSolutionButton');
      await waitForGrid(page, SOLUTION);
      const solved = await readCells(page);

      await press(page);
      const reset = await readCells(page);
      assert.equal(await displayedGrid(page), EMPTY_GRID);
      // Colours and weights stay; only the values go.
      assert.deepEqual(reset, solved.map((cell) => ({ ...cell, value: '' })));
      assert.deepEqual(await page.evaluate(() => ({ ...window.gridInitialAndResult })),
        { initial: PUZZLE, result: SOLUTION });

      // A digit typed into a cell that was red turns green.
      const solvedCell = PUZZLE.indexOf('0');
      await page.focus(cellId(solvedCell));
      await page.keyboard.type('3');
      assert.deepEqual((await readCells(page))[solvedCell], { value: '3', color: GREEN, weight: BOLD });
    });
  }
});

describe('replies the page cannot show', () => {
  const replies = [
    'not JSON at all',
    '',
    'null',
    '{}',
    '{"string_value":null}',
    '{"string_value":81}',
    '{"string_value":"12345"}',
    `{"string_value":"${SOLUTION}0"}`,
    `{"string_value":${JSON.stringify([...SOLUTION])}}`,
  ];

  test('leave the grid and the stored texts as they were, without an alert', async () => {
    const page = await newPage();
    const uncaught = [];
    page.on('pageerror', (error) => uncaught.push(error.message));
    await typeGrid(page, PUZZLE);
    await page.click('#findSolutionButton');
    await waitForGrid(page, SOLUTION);
    const solved = await readCells(page);

    for (const reply of replies) {
      await page.evaluate((data) => ws.dispatchEvent(new MessageEvent('message', { data })), reply);
      assert.deepEqual(await readCells(page), solved, reply);
      assert.deepEqual(await page.evaluate(() => ({ ...window.gridInitialAndResult })),
        { initial: PUZZLE, result: SOLUTION }, reply);
    }
    assert.deepEqual(page.alerts, []);
    assert.deepEqual(uncaught, []);
  });
});

describe('GridValues', () => {
  test('rejects texts that are not 81 characters and indexes outside them', async () => {
    const page = await newPage();
    const failures = await page.evaluate(() => {
      const grid = '0'.repeat(81);
      const message = (action) => {
        try { action(); return null; } catch (error) { return error.message; }
      };
      const values = new GridValues(grid, grid);
      return [
        message(() => new GridValues('0'.repeat(80), grid)),
        message(() => new GridValues(grid, '0'.repeat(82))),
        message(() => values.getInitialValue(-1)),
        message(() => values.getInitialValue(81)),
        message(() => values.getResultValue(81)),
        message(() => values.setInitialValues('')),
        message(() => values.setResultValues(undefined)),
        message(() => [values.getInitialValue(0), values.getResultValue(80)]),
      ];
    });
    assert.deepEqual(failures, [
      'Both strings must be exactly 81 characters long.',
      'Both strings must be exactly 81 characters long.',
      "Index out of bounds for 'initial' string.",
      "Index out of bounds for 'initial' string.",
      "Index out of bounds for 'result' string.",
      "The 'initial' string must be exactly 81 characters long.",
      "The 'result' string must be exactly 81 characters long.",
      null,
    ]);
  });
});
