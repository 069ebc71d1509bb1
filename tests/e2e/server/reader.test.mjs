// What the connection accepts as a GridMessage, over a real connection: an
// accepted text is solved, any other is logged as a failed read and answered
// with nothing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { gridMessage, openSocket, parseLog, startGridwick } from '../lib/server.mjs';

const repeated = `11${'0'.repeat(79)}`;
const escaped = [...repeated].map((c) => `\\u003${c}`).join('');
const invalidReply = '{"string_value":"INVALID_INITIAL_GRID"}';

const accepted = [
  `{"note":[1,{"a":null,"string_value":2}],"string_value":"${repeated}","more":true}`,
  `["${repeated}"]`,
  ` \n{"string\\u005fvalue" : "${repeated}"}\r\n\t`,
  `{"String_Value":"x","string_value":"${escaped}"}`,
];

const rejected = [
  '', ' ', 'X', `"${repeated}"`, '[]', `["${repeated}","${repeated}"]`, `[1]`,
  `{"string_value":"${repeated}","string_value":"${repeated}"}`,
  '{"string_value":1}', '{"string_value":null}', `{"STRING_VALUE":"${repeated}"}`,
  `{"string_value":"${repeated}"}x`, `{"string_value":"${repeated}",}`, `{"string_value":"${repeated}"`,
  `\u{FEFF}{"string_value":"${repeated}"}`, `{"string_value":"${repeated}"}\u0000`,
  '{"string_value":"\\ud800"}', '{"\\udc00":1,"string_value":"1"}', '{"string_value":"\\q"}',
];

let server;
let client;
before(async () => {
  server = await startGridwick(['log']);
  client = await openSocket();
});
after(async () => { await server?.stop(); });

describe('reading a text message', () => {
  for (const text of accepted) {
    test(`solves ${JSON.stringify(text)}`, async () => {
      assert.equal(await client.ask(text), invalidReply);
      assert.deepEqual(parseLog(server.readLog()).slice(-2).map((r) => r.text), [
        `Received from client: ${text}`, `Invalid initial grid:\n "${repeated}"`,
      ]);
    });
  }

  for (const text of rejected) {
    test(`refuses ${JSON.stringify(text)} and stays open`, async () => {
      client.send(text);
      // Replies keep the order of the requests, so the next reply is the
      // one to this request: the refused text got none.
      const next = gridMessage(repeated);
      assert.equal(await client.ask(next), invalidReply);
      assert.deepEqual(parseLog(server.readLog()).slice(-4), [
        { level: 'INFO', text: `Received from client: ${text}` },
        { level: 'ERROR', text: 'Failed to parse input JSON' },
        { level: 'INFO', text: `Received from client: ${next}` },
        { level: 'INFO', text: `Invalid initial grid:\n "${repeated}"` },
      ]);
    });
  }
});
