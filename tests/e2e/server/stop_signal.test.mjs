// The stop signal: any string_value with a capital X ends the program at
// once with status 0, without a reply and without a further record.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { gridMessage, openSocket, parseLog, startGridwick, waitFor } from '../lib/server.mjs';

const stopSignals = [
  ['the page\'s own stop signal', gridMessage('X')],
  ['an escaped X', '{"string_value":"\\u0058"}'],
  ['the array form', '["X"]'],
  ['an X inside 81 characters', gridMessage(`${'0'.repeat(40)}X${'0'.repeat(40)}`)],
  ['an X among other members', '{"before":[1,{"X":"X"}],"string_value":"aXb","after":null}'],
];

describe('the stop signal', () => {
  for (const [what, text] of stopSignals) {
    test(`${what} ends the program with status 0`, async () => {
      const server = await startGridwick(['log']);
      const other = await openSocket();
      const client = await openSocket();
      // A client sees the handshake's answer before the server has written
      // the connection's record; the stop signal must come after both.
      const connected = () => parseLog(server.readLog()).filter((r) => r.text === 'WebSocket connected!').length;
      await waitFor(() => connected() === 2, 5000, 'both connections in the log');
      client.send(text);
      assert.deepEqual(await server.exited, { code: 0, signal: null });
      await Promise.all([client.closed, other.closed]);
      assert.deepEqual(client.messages, []);
      assert.deepEqual(parseLog(server.readLog()).at(-1), { level: 'INFO', text: `Received from client: ${text}` });
    });
  }

  test('a lower-case x goes to the solver like any other text', async () => {
    const server = await startGridwick(['log']);
    try {
      const client = await openSocket();
      client.send(gridMessage('x'));
      await client.closed;  // the solver refuses it, which ends this connection only
      const next = await openSocket();
      assert.equal(await next.ask(gridMessage(`11${'0'.repeat(79)}`)), '{"string_value":"INVALID_INITIAL_GRID"}');
      assert.equal(server.child.exitCode, null);
    } finally {
      await server.stop();
    }
  });
});
