// The page's connection to gridwick: hiding the page, losing the program, and
// closing or reloading the page, which ends the program.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ALERTS, PUZZLE, SOLUTION, expectAlert, launchBrowser, openPage, startServer,
  typeGrid, waitFor, waitForGrid,
} from './browser.mjs';

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// Starts gridwick with logging on, runs `body` with it and stops it again.
async function withServer(body) {
  const server = await startServer(['log']);
  try {
    await body(server);
  } finally {
    await server.stop();
  }
}

const count = (text, pattern) => (text.match(pattern) ?? []).length;

// Headless Chromium never hides a tab, so the page is told that it was.
function pretendHidden(page) {
  return page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    delete document.visibilityState;
  });
}

describe('a hidden page', () => {
  test('tells the program with a bare X and goes on working on the same connection', async () => {
    await withServer(async (server) => {
      const page = await openPage(browser.context);
      await pretendHidden(page);
      await waitFor(() => /ERROR: Failed to parse input JSON\n/.test(server.readLog() ?? ''), 10000, 'the bare X in the log');
      const log = server.readLog();
      assert.match(log, /\] INFO: Received from client: X\n\[[^\]]+\] ERROR: Failed to parse input JSON\n/);
      assert.equal(server.child.exitCode, null, 'gridwick still runs');

      await typeGrid(page, PUZZLE);
      await page.keyboard.press('Alt+f');
      await waitForGrid(page, SOLUTION);
      assert.equal(count(server.readLog(), /WebSocket connected!/g), 1, 'one connection throughout');
      assert.deepEqual(page.alerts, []);
    });
  });
});

describe('without the program', () => {
  test('Find Solution shows an alert and stores nothing', async () => {
    let page;
    await withServer(async () => {
      page = await openPage(browser.context);
      await typeGrid(page, PUZZLE);
    });
    await page.waitForFunction(() => ws.readyState === WebSocket.CLOSED);

    for (const press of [() => page.click('#findSolutionButton'), () => page.keyboard.press('Alt+f')]) {
      assert.equal(await expectAlert(page, press), ALERTS.notConnected);
    }
    assert.deepEqual(await page.evaluate(() => ({ ...window.gridInitialAndResult })),
      { initial: '0'.repeat(81), result: '0'.repeat(81) });
  });
});

describe('loaded as http://localhost:3030', () => {
  test('the page connects to 127.0.0.1 all the same and solves', async () => {
    await withServer(async () => {
      const page = await openPage(browser.context, 'http://localhost:3030');
      assert.deepEqual(page.websockets, ['ws://127.0.0.1:3030/ws']);
      await typeGrid(page, PUZZLE);
      await page.click('#findSolutionButton');
      await waitForGrid(page, SOLUTION);
    });
  });
});

describe('leaving the page', () => {
  for (const [how, leave] of [
    ['closing', (page) => page.close({ runBeforeUnload: true })],
    // The reloaded page finds no program to load from.
    ['reloading', (page) => page.reload().catch(() => {})],
  ]) {
    test(`${how} it sends the stop signal and the program ends with status 0`, async () => {
      await withServer(async (server) => {
        const page = await openPage(browser.context);
        await leave(page);
        const ended = await Promise.race([
          server.exited,
          new Promise((resolve) => setTimeout(() => resolve('still running'), 10000)),
        ]);
        assert.deepEqual(ended, { code: 0, signal: null });
        assert.match(server.readLog(), /\] INFO: Received from client: \{"string_value":"X"\}\n/);
      });
    });
  }
});
