// A text message larger than the WebSocket layer takes (16 MB) ends its own
// connection, whether it comes in one frame or in many; every other
// connection goes on being answered, nothing of it reaches the log, and the
// process stays small.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { gridMessage, openSocket, parseLog, startGridwick } from '../lib/server.mjs';
import { hardPuzzles, mib, solves, watchMemory } from './workload.mjs';

const MESSAGE_BYTES = 20 * 1024 * 1024;
const MEMORY_LIMIT_KIB = 64 * 1024;
// The server says the message is too big; a client still sending when the
// server drops the connection may see it end abnormally instead.
const CLOSE_CODES = [1009, 1006];

const puzzles = hardPuzzles(20);
let nextPuzzle = 0;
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

async function answers(client) {
  const puzzle = puzzles[nextPuzzle++];
  const reply = await client.ask(gridMessage(puzzle));
  assert.ok(solves(puzzle, JSON.parse(reply).string_value), reply);
}

// A GridMessage of MESSAGE_BYTES in all, in `parts` pieces.
function oversizedMessage(parts) {
  const frame = ['{"string_value":"', '"}'];
  const text = frame[0] + '0'.repeat(MESSAGE_BYTES - frame[0].length - frame[1].length) + frame[1];
  const size = Math.ceil(text.length / parts);
  return Array.from({ length: parts }, (_, i) => text.slice(i * size, (i + 1) * size));
}

for (const parts of [1, 20]) {
  test(`a 20 MB text message in ${parts === 1 ? 'one frame' : `${parts} frames`} ends only its connection`, async (t) => {
    await answers(bystander);
    const memory = watchMemory(server.child.pid);
    const sender = await openSocket('/ws');
    sender.socket.on('error', () => {});  // the server may close while it still sends

    oversizedMessage(parts).forEach((piece, i) => sender.socket.send(piece, { fin: i === parts - 1 }));
    await answers(bystander);
    const code = await sender.closed;
    await answers(bystander);
    const other = await openSocket('/ws');
    await answers(other);
    other.close();

    const { peakRss, hwm } = memory.stop();
    t.diagnostic(`closed with ${code}; largest VmRSS sample ${mib(peakRss)}, VmHWM ${mib(hwm)}`);
    assert.ok(CLOSE_CODES.includes(code), `closed with ${code}`);
    assert.deepEqual(sender.messages, []);
    assert.ok(hwm < MEMORY_LIMIT_KIB, `VmHWM ${mib(hwm)} is under ${mib(MEMORY_LIMIT_KIB)}`);
  });
}

test('the log holds whole records of the answered messages only', () => {
  const records = parseLog(server.readLog());
  const received = records.filter((r) => r.text.startsWith('Received from client: '));
  assert.equal(received.length, nextPuzzle);
  assert.ok(received.every((r) => r.text.length < 200));
  assert.equal(records.filter((r) => r.level === 'ERROR').length, 0);
  assert.equal(server.child.exitCode, null, 'gridwick still runs');
});
