// One WebSocket connection: replies in order, one per request, and what ends
// a connection without ending the server.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  HANDSHAKE, clientFrame, gridMessage, headerEnd, openSocket, parseLog, rawExchange, requestText, serverTextFrame,
  startGridwick,
} from '../lib/server.mjs';

const repeated = `11${'0'.repeat(79)}`;
const invalidReply = '{"string_value":"INVALID_INITIAL_GRID"}';

// A client gets 30 s to send a whole HTTP request; an open page's WebSocket
// must outlive that limit however quiet it is.
const REQUEST_TIME_LIMIT_MS = 30000;

let server;
let quiet;
let quietSince;
before(async () => {
  server = await startGridwick(['log']);
  quiet = await openSocket();
  quietSince = Date.now();
});
after(async () => { await server?.stop(); });

describe('a connection', () => {
  test('answers requests sent back to back in their order', async () => {
    const client = await openSocket();
    const grids = [repeated, '0'.repeat(81), repeated, `${'0'.repeat(80)}1`];
    for (const grid of grids) client.send(gridMessage(grid));
    const replies = [];
    for (let i = 0; i < grids.length; ++i) replies.push(JSON.parse(await client.next()).string_value);
    assert.equal(replies[0], 'INVALID_INITIAL_GRID');
    assert.match(replies[1], /^123456789[1-9]{72}$/);
    assert.equal(replies[2], 'INVALID_INITIAL_GRID');
    assert.match(replies[3], /^[1-9]{80}1$/);
    client.close();
  });

  test('drops binary messages and stays open', async () => {
    const client = await openSocket();
    client.send(Buffer.from(gridMessage(repeated)), { binary: true });
    assert.equal(await client.ask(gridMessage(repeated)), invalidReply);
    client.close();
  });

  test('stays open after texts that are no GridMessage', async () => {
    const client = await openSocket();
    for (const text of ['', 'X', '{"string_value":1}', '["a","b"]', '{"string_value":"a"} x']) client.send(text);
    assert.equal(await client.ask(gridMessage(repeated)), invalidReply);
    client.close();
  });

  test('answers pings', async () => {
    const client = await openSocket();
    const pong = new Promise((resolve) => client.socket.once('pong', (data) => resolve(data.toString())));
    client.socket.ping('are you there');
    assert.equal(await pong, 'are you there');
    client.close();
  });

  test('ends on a grid the solver refuses, and only that connection ends', async () => {
    const bystander = await openSocket();
    const refused = [`${'0'.repeat(80)}a`, `${'0'.repeat(80)}.`, `${'0'.repeat(80)}\r`, '1'.repeat(5), ''];
    for (const grid of refused) {
      const client = await openSocket();
      const text = gridMessage(grid);
      client.send(text);
      await client.closed;
      assert.deepEqual(client.messages, []);
      assert.deepEqual(parseLog(server.readLog()).at(-1), { level: 'INFO', text: `Received from client: ${text}` });
    }
    assert.equal(await bystander.ask(gridMessage(repeated)), invalidReply);
    const newcomer = await openSocket();
    assert.equal(await newcomer.ask(gridMessage(repeated)), invalidReply);
    bystander.close();
    newcomer.close();
  });

  test('answers frames sent in the same write as its handshake', async () => {
    const grids = [repeated, '0'.repeat(81)];
    const request = Buffer.concat([requestText('/ws', { headers: HANDSHAKE }), ...grids.map((g) => clientFrame(gridMessage(g)))]);
    const firstReply = serverTextFrame(invalidReply);
    const received = await rawExchange(request, (data) => {
      const end = headerEnd(data);
      return end >= 0 && data.length >= end + firstReply.length + 2 + 100;
    });
    assert.match(received.toString('latin1'), /^HTTP\/1\.1 101 /);
    const frames = received.subarray(headerEnd(received));
    assert.ok(frames.subarray(0, firstReply.length).equals(firstReply), frames.toString('latin1'));
    assert.match(frames.subarray(firstReply.length + 2).toString('latin1'), /^\{"string_value":"123456789[1-9]{72}"\}$/);
  });

  test('is cut when a text frame is no UTF-8, silently', async () => {
    const client = await openSocket();
    // Once a reply is back, every record of the connection so far is written.
    assert.equal(await client.ask(gridMessage(repeated)), invalidReply);
    const records = parseLog(server.readLog()).length;
    client.send(Buffer.from([0xc3, 0x28]), { binary: false });
    await client.closed;
    assert.equal(parseLog(server.readLog()).length, records);
  });
});

test('a quiet connection outlives the time limit for HTTP requests', { timeout: REQUEST_TIME_LIMIT_MS + 20000 }, async () => {
  const waited = Date.now() - quietSince;
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, REQUEST_TIME_LIMIT_MS + 2000 - waited)));
  assert.equal(await quiet.ask(gridMessage(repeated)), invalidReply);
  quiet.close();
});
