// Drives Debian's Chromium against a running gridwick for the browser tests.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ORIGIN, portIsOpen, startGridwick, waitFor } from '../lib/server.mjs';

export { ORIGIN, waitFor };

// A puzzle the solver finishes at once, and its only solution.
export const PUZZLE = '560000090004007305030904070000000950005010000102000800050870030003000207000100006';
export const SOLUTION = '567381492984267315231954678348726951695418723172539864456872139813695247729143586';
// PUZZLE with cell 38 changed from 5 to 7: no digit repeats, but there is no solution.
export const NO_SOLUTION = withCell(PUZZLE, 38, '7');
// PUZZLE with 1 in cells 2 and 3: two 1s in row 0.
export const REPEATED_DIGIT = withCell(withCell(PUZZLE, 2, '1'), 3, '1');

export const GREEN = 'rgb(0, 128, 0)';
export const RED = 'rgb(255, 0, 0)';
export const BOLD = '700';

export const ALERTS = {
  noSolution: 'Failed to find a solution.',
  invalidGrid: 'Invalid initial grid values. Please try again.',
  notConnected: 'WebSocket is not connected. Please check your backend!',
};

export function withCell(grid, index, digit) {
  return grid.slice(0, index) + digit + grid.slice(index + 1);
}

export function cellId(index) {
  return `#cell-${Math.floor(index / 9)}-${index % 9}`;
}

// Starts gridwick once port 3030 is free: another test run may still hold it.
export async function startServer(args = ['log']) {
  await waitFor(async () => !(await portIsOpen()), 300000, 'port 3030 to be free');
  return startGridwick(args);
}

// A headless Chromium with a user-data directory of its own, removed on close.
export async function launchBrowser() {
  const userDataDir = mkdtempSync(path.join(os.tmpdir(), 'gridwick-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run', '--disable-sync',
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Opens the page in a new tab and waits until its WebSocket is open. Every
// alert is accepted and its text kept in `page.alerts`; the addresses of the
// requests and WebSockets the page opens are kept in `page.requests` and
// `page.websockets`.
export async function openPage(context, url = ORIGIN) {
  const page = await context.newPage();
  page.alerts = [];
  page.requests = [];
  page.websockets = [];
  page.on('dialog', async (dialog) => {
    page.alerts.push(dialog.message());
    await dialog.accept();
  });
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('websocket', (socket) => page.websockets.push(socket.url()));
  page.on('console', (message) => {
    if (process.env.GRIDWICK_PAGE_CONSOLE) console.log(`[page ${message.type()}] ${message.text()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => ws !== null && ws.readyState === WebSocket.OPEN);
  return page;
}

// Runs `action` and returns the text of the alert it leads to.
export async function expectAlert(page, action) {
  const before = page.alerts.length;
  await action();
  await waitFor(() => page.alerts.length > before, 10000, 'an alert');
  return page.alerts[before];
}

// Types the digits of an 81-character grid text into the cells, one keystroke
// each, skipping the zeros.
export async function typeGrid(page, grid) {
  for (let index = 0; index < grid.length; index++) {
    if (grid[index] === '0') continue;
    await page.focus(cellId(index));
    await page.keyboard.type(grid[index]);
  }
}

// What each cell shows: its value, text colour and font weight.
export function readCells(page) {
  return page.$$eval('#grid input', (inputs) => inputs.map((input) => {
    const style = getComputedStyle(input);
    return { value: input.value, color: style.color, weight: style.fontWeight };
  }));
}

export async function displayedGrid(page) {
  return (await readCells(page)).map((cell) => cell.value || '0').join('');
}

export function waitForGrid(page, grid) {
  return page.waitForFunction((expected) => retrieveGridValues() === expected, grid);
}

export function focusedCellId(page) {
  return page.evaluate(() => document.activeElement?.id ?? null);
}

export function helpDisplay(page) {
  return page.$eval('#customModalHelp', (help) => getComputedStyle(help).display);
}

// Makes `page` note, for each key pressed, whether the page suppressed the
// browser's default action, which pressKey reports.
export function watchKeydowns(page) {
  // Listeners on the window run after the page's own one on the document, so
  // they see whether it suppressed the browser's default action.
  return page.evaluate(() => {
    window.addEventListener('keydown', (event) => {
      window.lastKeydown = { key: event.key, defaultPrevented: event.defaultPrevented };
    });
  });
}

// Presses `key` in a page watched by watchKeydowns; resolves with whether the
// page suppressed the browser's default action for it.
export async function pressKey(page, key) {
  await page.keyboard.press(key);
  return page.evaluate(() => window.lastKeydown.defaultPrevented);
}

// Lets the pages of `context` read and write the clipboard, as pasteText needs.
export function allowClipboard(context) {
  return context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ORIGIN });
}

// Pastes `text` into the element at `selector` the way a user does: the text
// goes onto the clipboard, then Control+V in the focused element.
export async function pasteText(page, selector, text) {
  await page.evaluate((value) => navigator.clipboard.writeText(value), text);
  await page.focus(selector);
  await page.keyboard.press('Control+V');
}

// The widths in pixels of the lines the grid shows, measured between the
// inputs of neighbouring cells: the 8 lines between columns, the 8 between
// rows and the frame (left, right, top, bottom); and the size of each input.
export function gridLines(page) {
  return page.evaluate(() => {
    const boxes = [...document.querySelectorAll('#grid input')].map((input) => input.getBoundingClientRect());
    const table = document.querySelector('table').getBoundingClientRect();
    // With collapsed borders, the space between two neighbouring inputs is
    // the width of the line between their cells plus the cells' padding.
    const padding = parseFloat(getComputedStyle(document.querySelector('#grid td')).paddingLeft);
    const line = (space, paddings) => Math.round(space - paddings * padding);
    const columns = [];
    const rows = [];
    for (let i = 0; i < 8; i++) {
      columns.push(line(boxes[i + 1].left - boxes[i].right, 2));
      rows.push(line(boxes[(i + 1) * 9].top - boxes[i * 9].bottom, 2));
    }
    const frame = [
      boxes[0].left - table.left, table.right - boxes[80].right,
      boxes[0].top - table.top, table.bottom - boxes[80].bottom,
    ].map((space) => line(space, 1));
    return { columns, rows, frame, sizes: boxes.map((box) => ({ width: box.width, height: box.height })) };
  });
}
