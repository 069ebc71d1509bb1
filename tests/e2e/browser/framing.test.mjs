// A page of another site that frames the program's page, or opens it in a
// window of its own: the browser shows nothing of a frame and opens no
// WebSocket for it, and the other site keeps no handle on the window. Neither
// removing the frame nor closing, navigating or reloading the window from the
// other site stops the program.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { ORIGIN, PUZZLE, SOLUTION, launchBrowser, startServer, waitFor } from './browser.mjs';
import { gridMessage, openSocket, parseLog, portIsOpen } from '../lib/server.mjs';

let browser;
let server;
let hostile;

before(async () => {
  browser = await launchBrowser();
  server = await startServer(['log']);
  hostile = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    if (request.url === '/frame') {
      response.end(`<!doctype html><title>elsewhere</title><iframe id="f" src="${ORIGIN}/"></iframe>`);
    } else {
      response.end('<!doctype html><title>elsewhere</title><p>Nothing to see.</p>');
    }
  });
  await new Promise((resolve) => hostile.listen(0, '127.0.0.1', resolve));
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await new Promise((resolve) => (hostile ? hostile.close(resolve) : resolve()));
});

test('a page of another origin cannot frame the page', async () => {
  const page = await browser.context.newPage();
  const websockets = [];
  page.on('websocket', (socket) => websockets.push(socket.url()));
  const pageResponses = [];
  page.on('response', (response) => { if (response.url().startsWith(ORIGIN)) pageResponses.push(response); });

  await page.goto(`http://127.0.0.1:${hostile.address().port}/frame`);
  await waitFor(() => pageResponses.length > 0, 10000, 'the frame to request the page');
  // Give a page that did load the time to open its WebSocket.
  await new Promise((resolve) => setTimeout(resolve, 1000));

  const frame = page.frames().find((f) => f !== page.mainFrame());
  assert.ok(frame, 'the frame exists');
  assert.notEqual(await frame.evaluate(() => typeof ws).catch(() => 'unreachable'), 'object',
    'the frame runs none of the page script');
  assert.deepEqual(websockets, []);
  assert.doesNotMatch(server.readLog(), /WebSocket connected!/);

  await page.evaluate(() => document.getElementById('f').remove());
  await page.close();
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(server.child.exitCode, null, 'gridwick still runs');
  assert.ok(await portIsOpen());
});

// The program answers, on a connection of its own.
async function stillAnswers() {
  assert.equal(server.child.exitCode, null, 'gridwick still runs');
  const client = await openSocket('/ws');
  assert.equal(await client.ask(gridMessage(PUZZLE)), gridMessage(SOLUTION));
  client.close();
}

const connectedRecords = () => parseLog(server.readLog()).filter((r) => r.text === 'WebSocket connected!').length;

// What the other site does with the window it opened, by handle or by name.
const popupAttacks = [
  ['closes it', ({ name }) => window[name].close()],
  ['navigates it away', ({ name }) => { window[name].location = 'about:blank'; }],
  ['reloads it', ({ name, origin }) => window[name].location.replace(`${origin}/`)],
  ['navigates it by its name', ({ name }) => { window.open('about:blank', name); }],
];

popupAttacks.forEach(([what, attack], index) => {
  test(`a page of another origin that opens the page in a window and ${what} does not stop the program`, async () => {
    const page = await browser.context.newPage();
    await page.goto(`http://127.0.0.1:${hostile.address().port}/opener`);
    const name = `gridwick${index}`;
    const before = connectedRecords();
    const popupOpened = browser.context.waitForEvent('page');
    await page.evaluate(({ name, origin }) => { window[name] = window.open(`${origin}/`, name); }, { name, origin: ORIGIN });
    const popup = await popupOpened;
    await waitFor(() => connectedRecords() > before, 10000, 'the opened page to connect');

    // The browser may refuse the attack outright; either way it must fail.
    await page.evaluate(attack, { name, origin: ORIGIN }).catch(() => {});
    // Give a stop signal the time to arrive.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(popup.isClosed(), false, 'the opened page is still open');
    assert.equal(popup.url(), `${ORIGIN}/`);
    await stillAnswers();
    await page.close();
  });
});
