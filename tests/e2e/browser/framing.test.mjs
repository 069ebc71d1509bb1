// A page of another site that frames the program's page: the browser shows
// nothing of it, no WebSocket opens, and removing the frame leaves the
// program running.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { ORIGIN, launchBrowser, startServer, waitFor } from './browser.mjs';
import { portIsOpen } from '../lib/server.mjs';

let browser;
let server;
let hostile;

before(async () => {
  browser = await launchBrowser();
  server = await startServer(['log']);
  hostile = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><title>elsewhere</title><iframe id="f" src="${ORIGIN}/"></iframe>`);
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

  await page.goto(`http://127.0.0.1:${hostile.address().port}/`);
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
