// Many connections at once, each sending its messages without waiting for
// replies: hard puzzles, grids that repeat a digit, grids with no solution,
// texts that are no GridMessage, binary messages and pings. Every answer must
// come back right and in order, the log must hold one whole record for each
// event, and the process must stay small.
//
// CI runs a short version. The full one (40 connections x 50 messages):
//   GRIDWICK_LOAD=full GRIDWICK_BIN=build/dev/server/gridwick \
//     node --test --test-reporter=spec tests/e2e/load/load.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { performance } from 'node:perf_hooks';
import WebSocket from 'ws';
import { HOST, PORT, gridMessage, parseLog, startGridwick } from '../lib/server.mjs';
import {
  SANITIZED, UNREADABLE, hardPuzzles, mib, ms, percentile, solves, watchMemory, withRepeatedDigit, withoutSolution,
} from './workload.mjs';

const full = process.env.GRIDWICK_LOAD === 'full';
const CONNECTIONS = full ? 40 : 20;
const MESSAGES = full ? 50 : 25;
const SEQUENTIAL = full ? 1000 : 200;
const MEMORY_LIMIT_KIB = 64 * 1024;
const DEADLINE_MS = 60000;

const answer = (value) => gridMessage(value);
const INVALID = answer('INVALID_INITIAL_GRID');
const FAILURE = answer('FAILURE');

// The messages of connection `c`, each { text, kind, grid?, expect? }. Kinds:
// solve, repeated, unsolvable and unreadable are logged as received; binary
// and ping are not; refused (a grid with a character the solver does not
// take) ends the connection and so comes only last.
function messagesOf(c, puzzles) {
  const messages = [];
  for (let m = 0; m < MESSAGES; m++) {
    const puzzle = puzzles[c * MESSAGES + m];
    switch ((c + m) % 10) {
      case 0: case 1: case 2: case 3:
        messages.push({ kind: 'solve', grid: puzzle, text: gridMessage(puzzle) });
        break;
      case 4: // the array form, with whitespace and line feeds around it
        messages.push({ kind: 'solve', grid: puzzle, text: `\n [ "${puzzle}" ] \r\n` });
        break;
      case 5: // other members around string_value
        messages.push({ kind: 'solve', grid: puzzle, text: `{"n":[1,{"a":null}],"string_value":"${puzzle}","t":true}` });
        break;
      case 6: {
        const grid = withRepeatedDigit(puzzle);
        messages.push({ kind: 'repeated', grid, text: gridMessage(grid), expect: INVALID });
        break;
      }
      case 7: {
        const grid = withoutSolution(m % 9, c % 9, c + m);
        messages.push({ kind: 'unsolvable', grid, text: gridMessage(grid), expect: FAILURE });
        break;
      }
      case 8:
        messages.push({ kind: 'unreadable', text: UNREADABLE[(c * MESSAGES + m) % UNREADABLE.length] });
        break;
      default:
        messages.push(m % 2 === 0 ? { kind: 'binary', text: gridMessage(puzzle) } : { kind: 'ping' });
    }
  }
  if (c % 5 === 4) messages[MESSAGES - 1] = { kind: 'refused', text: gridMessage(`${'0'.repeat(80)}.`) };
  return messages;
}

const answered = (message) => ['solve', 'repeated', 'unsolvable'].includes(message.kind);
const logged = (message) => answered(message) || ['unreadable', 'refused'].includes(message.kind);

// Opens connection `c`, sends all its messages at once and resolves once
// every answer has come and the connection has ended or been left open.
function runConnection(c, messages) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://${HOST}:${PORT}/ws`, { perMessageDeflate: false });
    const sentAt = [];
    const replies = [];
    const expected = messages.filter(answered).length;
    const endsItself = messages.at(-1).kind === 'refused';
    const timer = setTimeout(() => reject(new Error(`connection ${c}: ${replies.length} of ${expected} replies`)), DEADLINE_MS);
    const finish = () => {
      clearTimeout(timer);
      resolve({ replies, sentAt });
    };
    // A connection the server ends may also end abruptly; its close tells.
    socket.on('error', endsItself ? () => {} : reject);
    socket.on('open', () => {
      for (const message of messages) {
        if (answered(message)) sentAt.push(performance.now());
        if (message.kind === 'ping') socket.ping();
        else socket.send(message.kind === 'binary' ? Buffer.from(message.text) : message.text);
      }
    });
    socket.on('message', (data, isBinary) => {
      replies.push({ text: isBinary ? '(binary)' : data.toString('utf8'), at: performance.now() });
      if (replies.length === expected && !endsItself) {
        // Every answer is in. The close frame follows the last messages
        // sent, so the server still reads and logs those first.
        socket.close();
      }
    });
    socket.on('close', finish);
  });
}

let server;
before(async () => { server = await startGridwick(['log']); });
after(async () => { await server?.stop(); });

test(`${CONNECTIONS} connections x ${MESSAGES} pipelined messages`, { timeout: 2 * DEADLINE_MS }, async (t) => {
  const puzzles = hardPuzzles(CONNECTIONS * MESSAGES);
  const plans = Array.from({ length: CONNECTIONS }, (_, c) => messagesOf(c, puzzles));

  const memory = watchMemory(server.child.pid);
  const started = performance.now();
  const results = await Promise.all(plans.map((messages, c) => runConnection(c, messages)));
  const elapsed = performance.now() - started;

  const roundTrips = [];
  const solutions = [];
  results.forEach(({ replies, sentAt }, c) => {
    const expected = plans[c].filter(answered);
    assert.equal(replies.length, expected.length, `connection ${c}: one reply per answered message`);
    expected.forEach((message, k) => {
      const reply = replies[k].text;
      if (message.kind === 'solve') {
        const value = JSON.parse(reply).string_value;
        assert.ok(solves(message.grid, value), `connection ${c}, reply ${k}: ${reply} does not solve ${message.grid}`);
        assert.equal(reply, answer(value));
        solutions.push(value);
      } else {
        assert.equal(reply, message.expect, `connection ${c}, reply ${k} (${message.kind})`);
      }
      roundTrips.push(replies[k].at - sentAt[k]);
    });
  });

  // The log: wait for the records of the last unreadable texts, then check
  // every record and that each event has exactly one.
  const sent = plans.flat();
  // The start record, one per connection, one per text received and one
  // outcome or refusal for each but the refused grids.
  const wantedRecords = 1 + CONNECTIONS + sent.filter(logged).length
    + sent.filter((m) => logged(m) && m.kind !== 'refused').length;
  const deadline = Date.now() + 10000;
  while (parseLog(server.readLog()).length < wantedRecords && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  checkLog(parseLog(server.readLog()), sent, solutions);

  const { peakRss, hwm } = memory.stop();
  roundTrips.sort((a, b) => a - b);
  t.diagnostic(`${sent.length} messages on ${CONNECTIONS} connections in ${ms(elapsed)}; ` +
    `pipelined round trip p50 ${ms(percentile(roundTrips, 0.5))}, p99 ${ms(percentile(roundTrips, 0.99))}, ` +
    `max ${ms(roundTrips.at(-1))}`);
  t.diagnostic(`memory: largest VmRSS sample ${mib(peakRss)}, VmHWM ${mib(hwm)}`);
  if (!SANITIZED) assert.ok(hwm < MEMORY_LIMIT_KIB, `VmHWM ${mib(hwm)} is under ${mib(MEMORY_LIMIT_KIB)}`);
  assert.equal(server.child.exitCode, null, 'gridwick still runs');
});

test(`${SEQUENTIAL} hard puzzles one after another`, { timeout: DEADLINE_MS }, async (t) => {
  const puzzles = hardPuzzles(SEQUENTIAL);
  const socket = new WebSocket(`ws://${HOST}:${PORT}/ws`, { perMessageDeflate: false });
  await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
  const roundTrips = [];
  for (const puzzle of puzzles) {
    const started = performance.now();
    socket.send(gridMessage(puzzle));
    const reply = await new Promise((resolve) => socket.once('message', (data) => resolve(data.toString())));
    roundTrips.push(performance.now() - started);
    assert.ok(solves(puzzle, JSON.parse(reply).string_value), reply);
  }
  socket.close();
  roundTrips.sort((a, b) => a - b);
  t.diagnostic(`round trip p50 ${ms(percentile(roundTrips, 0.5))}, p99 ${ms(percentile(roundTrips, 0.99))}, ` +
    `max ${ms(roundTrips.at(-1))}`);
});

// Every record is one the program writes, whole, and the log holds exactly
// one per event: each text received, each outcome, each refused text.
function checkLog(records, sent, solutions) {
  const count = (list) => list.reduce((map, key) => map.set(key, (map.get(key) ?? 0) + 1), new Map());
  const received = [];
  const outcomes = { solved: [], invalid: [], unsolvable: [] };
  let parseFailures = 0;
  let connected = 0;
  for (const { level, text } of records) {
    const where = `record ${level}: ${JSON.stringify(text.slice(0, 120))}`;
    let match;
    if (level === 'INFO' && text.startsWith('Received from client: ')) {
      received.push(text.slice('Received from client: '.length));
    } else if (level === 'INFO' && (match = /^Solution is:\n\[((?:[1-9], ){80}[1-9])\]$/.exec(text))) {
      outcomes.solved.push(match[1].split(', ').join(''));
    } else if (level === 'INFO' && (match = /^Invalid initial grid:\n "([0-9]{81})"$/.exec(text))) {
      outcomes.invalid.push(match[1]);
    } else if (level === 'INFO' && (match = /^No solution found for:\n "([0-9]{81})"$/.exec(text))) {
      outcomes.unsolvable.push(match[1]);
    } else if (level === 'ERROR' && text === 'Failed to parse input JSON') {
      parseFailures++;
    } else if (level === 'INFO' && text === 'WebSocket connected!') {
      connected++;
    } else {
      assert.ok(level === 'INFO' && text === 'Starting server at http://127.0.0.1:3030', `unexpected ${where}`);
    }
  }
  const of = (kind) => sent.filter((m) => m.kind === kind);
  assert.deepEqual(count(received), count(sent.filter(logged).map((m) => m.text)), 'one record per text received');
  assert.deepEqual(count(outcomes.solved), count(solutions), 'one record per solution');
  assert.deepEqual(count(outcomes.invalid), count(of('repeated').map((m) => m.grid)), 'one record per repeated digit');
  assert.deepEqual(count(outcomes.unsolvable), count(of('unsolvable').map((m) => m.grid)), 'one record per grid without solution');
  assert.equal(parseFailures, of('unreadable').length, 'one record per unreadable text');
  assert.equal(connected, CONNECTIONS);
}
