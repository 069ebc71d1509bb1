// Messages at and over the WebSocket message limit (64 KiB), ten at once.
// Those within it are answered; each one over it ends its own connection
// with close code 1009 before the server buffers it, whether it comes in one
// frame or in many. A page beside them is answered fast throughout, nothing
// of the refused messages reaches the log, and the process stays small.
// (The memory ceiling is not checked under the sanitizers, whose shadow
// memory alone is larger. Their answer bound is longer too: the ten messages
// of 64 KiB hold all ten workers, and parsing one takes 41 ms of CPU under the
// sanitizers without optimisation, against 14 ms in the plain debug build and
// 1.6 ms optimised, so on two cores the page waits for about 200 ms of
// parsing there.)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { performance } from 'node:perf_hooks';
import {
  HANDSHAKE, RawConnection, clientFrame, gridMessage, headerEnd, openSocket, parseLog, requestText, startGridwick,
} from '../lib/server.mjs';
import { SANITIZED, hardPuzzles, mib, ms, solves, watchMemory } from './workload.mjs';

const LIMIT = 64 * 1024;
const AT_ONCE = 10;
const MEMORY_LIMIT_KIB = 64 * 1024;
const ANSWER_WITHIN_MS = SANITIZED ? 500 : 200;
// The server's close frame with code 1009: the message is too big.
const TOO_BIG = Buffer.from([0x88, 0x02, 0x03, 0xf1]);

const cases = [
  { what: 'of exactly 64 KiB', bytes: LIMIT, answered: true },
  { what: 'of 64 KiB and one byte', bytes: LIMIT + 1 },
  { what: 'of almost 16 MiB in one frame', bytes: 16 * 1024 * 1024 - 1024 },
  { what: 'of 20 MB in frames of 16 KiB', bytes: 20 * 1024 * 1024, frameBytes: 16 * 1024 },
];

const puzzles = hardPuzzles(1000);
let nextPuzzle = 0;
let answeredMessages = 0;
let server;
let bystander;

before(async () => {
  server = await startGridwick(['log']);
  bystander = await openSocket('/ws');
});
after(async () => {
  bystander?.close();
  await server?.stop();
});

// A GridMessage of `bytes` bytes in all, as client frames of at most
// `frameBytes` payload bytes each.
function framedMessage(bytes, frameBytes = bytes) {
  const text = Buffer.from(`{"string_value":"${'0'.repeat(bytes - 19)}"}`);
  const frames = [];
  for (let at = 0; at < text.length; at += frameBytes) {
    const piece = text.subarray(at, at + frameBytes);
    frames.push(clientFrame(piece, { opcode: at === 0 ? 1 : 0, fin: at + frameBytes >= text.length }));
  }
  return Buffer.concat(frames);
}

// A WebSocket connection over a plain socket, past its handshake; its
// `frames()` are the bytes received after the 101 reply.
async function rawWebSocket() {
  const connection = await RawConnection.open();
  connection.write(requestText('/ws', { headers: HANDSHAKE }));
  const reply = await connection.read((data) => headerEnd(data) >= 0);
  assert.match(reply.toString('latin1'), /^HTTP\/1\.1 101 /);
  const start = headerEnd(reply);
  connection.frames = () => connection.received.subarray(start);
  return connection;
}

// Solves puzzle after puzzle on the bystander until `done` settles; resolves
// with every round trip.
async function keepAsking(done) {
  let finished = false;
  done.finally(() => { finished = true; });
  const roundTrips = [];
  while (!finished) {
    const puzzle = puzzles[nextPuzzle++ % puzzles.length];
    const started = performance.now();
    const reply = await bystander.ask(gridMessage(puzzle));
    roundTrips.push(performance.now() - started);
    assert.ok(solves(puzzle, JSON.parse(reply).string_value), reply);
    answeredMessages++;
  }
  return roundTrips;
}

for (const { what, bytes, frameBytes, answered } of cases) {
  test(`ten messages ${what} at once: ${answered ? 'answered' : 'each ends its own connection'}`, { timeout: 60000 }, async (t) => {
    const message = framedMessage(bytes, frameBytes);
    const senders = await Promise.all(Array.from({ length: AT_ONCE }, rawWebSocket));
    const memory = watchMemory(server.child.pid);
    const started = performance.now();
    const outcomes = Promise.all(senders.map(async (sender) => {
      sender.write(message);
      // A solution reply is 102 bytes with its frame header; a close frame 4.
      await sender.read(() => sender.frames().length >= (answered ? 102 : TOO_BIG.length), 30000);
      // The server reads and drops the rest of a refused message, then closes.
      if (!answered) await sender.closed;
    }));
    const roundTrips = await keepAsking(outcomes);
    await outcomes;
    const elapsed = performance.now() - started;
    const { peakRss, hwm } = memory.stop();

    for (const sender of senders) {
      const frames = sender.frames();
      if (answered) {
        assert.match(frames.subarray(2).toString('latin1'), /^\{"string_value":"[1-9]{81}"\}$/);
        answeredMessages++;
      } else {
        assert.ok(frames.subarray(0, TOO_BIG.length).equals(TOO_BIG), `close frame ${frames.toString('hex', 0, 8)}`);
      }
      sender.close();
    }
    roundTrips.sort((a, b) => a - b);
    t.diagnostic(`all done in ${ms(elapsed)}; the page beside them: ${roundTrips.length} answers, ` +
      `slowest ${ms(roundTrips.at(-1))}; memory: largest VmRSS sample ${mib(peakRss)}, VmHWM ${mib(hwm)}`);
    assert.ok(roundTrips.at(-1) < ANSWER_WITHIN_MS, `the page beside them waited ${ms(roundTrips.at(-1))}`);
    if (!SANITIZED) assert.ok(hwm < MEMORY_LIMIT_KIB, `VmHWM ${mib(hwm)} is under ${mib(MEMORY_LIMIT_KIB)}`);
  });
}

test('the log holds whole records of the answered messages only', () => {
  const records = parseLog(server.readLog());
  const received = records.filter((r) => r.text.startsWith('Received from client: '));
  assert.equal(received.length, answeredMessages);
  assert.ok(received.every((r) => r.text.length <= 'Received from client: '.length + LIMIT));
  assert.equal(records.filter((r) => r.level === 'ERROR').length, 0);
  assert.equal(server.child.exitCode, null, 'gridwick still runs');
});
