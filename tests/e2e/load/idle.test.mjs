// Hundreds of connections that send half a request and then say nothing
// must not keep anyone else waiting: a new page load and a WebSocket are
// still answered at once. The server drops such a connection when its time
// for the request runs out, but never an open page's quiet WebSocket.
//
// CI runs a short version that does not wait for the time limit. The full one
// also holds the idle connections past it:
//   GRIDWICK_LOAD=full GRIDWICK_BIN=build/dev/server/gridwick \
//     node --test --test-reporter=spec tests/e2e/load/idle.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { performance } from 'node:perf_hooks';
import { HOST, PORT, gridMessage, httpRequest, openSocket, startGridwick } from '../lib/server.mjs';
import { hardPuzzles, mib, ms, memoryOf, openFileCount, openFileLimit, solves } from './workload.mjs';

const full = process.env.GRIDWICK_LOAD === 'full';
const IDLE = 300;
const REQUEST_TIME_LIMIT_MS = 30000;
const ANSWER_WITHIN_MS = 1000;
const pageText = readFileSync(new URL('../../../server/page/index.html', import.meta.url));

let server;
before(async () => { server = await startGridwick(); });
after(async () => { await server?.stop(); });

// Opens a connection that sends the first part of a request and stops.
// Resolves with the socket and a promise of its end.
function halfRequest() {
  return new Promise((resolve, reject) => {
    const socket = net.connect(PORT, HOST);
    const ended = new Promise((done) => socket.once('close', () => done(performance.now())));
    socket.once('error', reject);
    socket.once('connect', () => {
      socket.removeListener('error', reject);
      socket.on('error', () => {});
      socket.write(`GET / HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\nAccept: text/ht`, () => resolve({ socket, ended }));
    });
  });
}

// Loads the page and solves a puzzle on a new WebSocket, each within the
// time allowed; returns both times.
async function stillServes(puzzle) {
  let started = performance.now();
  const response = await httpRequest('/');
  const pageTime = performance.now() - started;
  assert.equal(response.status, 200);
  assert.ok(response.body.equals(pageText));

  started = performance.now();
  const client = await openSocket('/ws');
  const reply = await client.ask(gridMessage(puzzle));
  const socketTime = performance.now() - started;
  client.close();
  assert.ok(solves(puzzle, JSON.parse(reply).string_value), reply);

  assert.ok(pageTime < ANSWER_WITHIN_MS, `page served in ${ms(pageTime)}`);
  assert.ok(socketTime < ANSWER_WITHIN_MS, `WebSocket opened and answered in ${ms(socketTime)}`);
  return { pageTime, socketTime };
}

test(`${IDLE} connections with half a request`, { timeout: REQUEST_TIME_LIMIT_MS + 60000 }, async (t) => {
  const pid = server.child.pid;
  // Each idle connection takes a descriptor here and one in gridwick.
  const room = Math.min(openFileLimit(), openFileLimit(pid)) - openFileCount(pid) - 64;
  assert.ok(room >= IDLE, `room for ${IDLE} more open files (the limit leaves ${room}); raise it with ulimit -n`);

  const puzzles = hardPuzzles(10);
  const quietPage = await openSocket('/ws');  // an open page, quiet throughout
  const before = openFileCount(pid);
  const idle = await Promise.all(Array.from({ length: IDLE }, halfRequest));
  const openedAt = performance.now();
  // The server has taken every one of them, not left them in its backlog.
  const deadline = Date.now() + 5000;
  while (openFileCount(pid) < before + IDLE && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.ok(openFileCount(pid) >= before + IDLE, `gridwick holds ${openFileCount(pid) - before} of ${IDLE}`);

  const times = [];
  for (const puzzle of puzzles.slice(0, 5)) times.push(await stillServes(puzzle));
  t.diagnostic(`with ${IDLE} idle connections: page in ${times.map((x) => ms(x.pageTime)).join(', ')}; ` +
    `WebSocket opened and answered in ${times.map((x) => ms(x.socketTime)).join(', ')}`);

  if (full) {
    // Past the time limit for a request, the server has dropped them all,
    // while the quiet page is still connected and answered.
    const ends = await Promise.all(idle.map((connection) => connection.ended));
    const waited = ends.map((end) => end - openedAt).sort((a, b) => a - b);
    t.diagnostic(`the server dropped the idle connections after ${ms(waited[0])} to ${ms(waited.at(-1))}`);
    assert.ok(waited[0] > REQUEST_TIME_LIMIT_MS - 1000);
    assert.ok(openFileCount(pid) <= before + 2, `gridwick holds ${openFileCount(pid) - before} more files`);
    assert.ok(solves(puzzles[5], JSON.parse(await quietPage.ask(gridMessage(puzzles[5]))).string_value));
    const { pageTime, socketTime } = await stillServes(puzzles[6]);
    t.diagnostic(`then: page in ${ms(pageTime)}, WebSocket opened and answered in ${ms(socketTime)}`);
  } else {
    for (const { socket } of idle) socket.destroy();
    assert.ok(solves(puzzles[5], JSON.parse(await quietPage.ask(gridMessage(puzzles[5]))).string_value));
  }
  quietPage.close();
  t.diagnostic(`memory: VmHWM ${mib(memoryOf(pid).hwm)}`);
  assert.equal(server.child.exitCode, null, 'gridwick still runs');
});
