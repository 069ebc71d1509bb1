// The log file: what a scripted session leaves in it, in order, and when it
// is emptied, left alone or never created.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gridMessage, openSocket, parseLog, startGridwick } from '../lib/server.mjs';

const puzzle = '560000090004007305030904070000000950005010000102000800050870030003000207000100006';
const solution = '567381492984267315231954678348726951695418723172539864456872139813695247729143586';
const repeated = `11${'0'.repeat(79)}`;
// Passes the starting checks but has no solution (the 5 of cell 38 made a 7).
const unsolvable = `${puzzle.slice(0, 38)}7${puzzle.slice(39)}`;

const freshDir = () => mkdtempSync(path.join(os.tmpdir(), 'gridwick-test-'));

describe('a logged session', () => {
  test('leaves the records of this run only, in order, outcome records on two lines', async () => {
    const dir = freshDir();
    writeFileSync(path.join(dir, 'gridwick.log'), '[2020-01-01 00:00:00] INFO: an earlier run\n');
    const server = await startGridwick(['log'], { workDir: dir });
    try {
      const client = await openSocket();
      const lineFeedGrid = `${repeated.slice(0, 40)}\n${repeated.slice(40)}`;
      const sent = [
        gridMessage(puzzle),
        gridMessage(repeated),
        gridMessage(unsolvable),
        gridMessage(lineFeedGrid),
        'X',
        '{"string_value":\n"with a line feed"',
      ];
      client.send(sent[0]);
      assert.equal(await client.next(), gridMessage(solution));
      client.send(Buffer.from('binary is dropped'), { binary: true });
      assert.equal(await client.ask(sent[1]), '{"string_value":"INVALID_INITIAL_GRID"}');
      assert.equal(await client.ask(sent[2]), '{"string_value":"FAILURE"}');
      client.send(sent[4]);
      client.send(sent[5]);
      assert.equal(await client.ask(sent[3]), '{"string_value":"INVALID_INITIAL_GRID"}');
      // A normal close leaves no record.
      client.socket.close();
      await client.closed;

      const solutionList = `[${[...solution].join(', ')}]`;
      // parseLog checks the "[date time] LEVEL: " frame of every record;
      // a record whose text holds a line feed spans two lines of the file.
      assert.deepEqual(parseLog(server.readLog()), [
        { level: 'INFO', text: 'Starting server at http://127.0.0.1:3030' },
        { level: 'INFO', text: 'WebSocket connected!' },
        { level: 'INFO', text: `Received from client: ${sent[0]}` },
        { level: 'INFO', text: `Solution is:\n${solutionList}` },
        { level: 'INFO', text: `Received from client: ${sent[1]}` },
        { level: 'INFO', text: `Invalid initial grid:\n "${repeated}"` },
        { level: 'INFO', text: `Received from client: ${sent[2]}` },
        { level: 'INFO', text: `No solution found for:\n "${unsolvable}"` },
        { level: 'INFO', text: 'Received from client: X' },
        { level: 'ERROR', text: 'Failed to parse input JSON' },
        { level: 'INFO', text: `Received from client: ${sent[5]}` },
        { level: 'ERROR', text: 'Failed to parse input JSON' },
        { level: 'INFO', text: `Received from client: ${sent[3]}` },
        { level: 'INFO', text: `Invalid initial grid:\n "${repeated.slice(0, 40)}\\n${repeated.slice(40)}"` },
      ]);
    } finally {
      await server.stop();
    }
  });
});

describe('the log switch', () => {
  test('off: an existing log file is left exactly as it was', async () => {
    const dir = freshDir();
    const old = 'not a record\r\nof this run';
    writeFileSync(path.join(dir, 'gridwick.log'), old);
    const server = await startGridwick([], { workDir: dir });
    try {
      const client = await openSocket();
      await client.ask(gridMessage(repeated));
      client.send('X');
      await client.ask(gridMessage(repeated));
      assert.equal(readFileSync(path.join(dir, 'gridwick.log'), 'utf8'), old);
    } finally {
      await server.stop();
    }
  });

  test('off: no log file is created', async () => {
    const server = await startGridwick([], { browser: false });
    try {
      const client = await openSocket();
      await client.ask(gridMessage(repeated));
      assert.equal(existsSync(server.logPath), false);
    } finally {
      await server.stop();
    }
  });
});

describe('the browser', () => {
  test('is opened on the page URL', async () => {
    const server = await startGridwick([]);
    try {
      assert.equal(await server.waitForOpenedUrls(), 'http://127.0.0.1:3030\n');
    } finally {
      await server.stop();
    }
  });

  test('that cannot be opened leaves an ERROR record first, and the server still serves', async () => {
    const server = await startGridwick(['log'], { browser: false });
    try {
      const client = await openSocket();
      assert.equal(await client.ask(gridMessage(repeated)), '{"string_value":"INVALID_INITIAL_GRID"}');
      assert.deepEqual(parseLog(server.readLog()).slice(0, 3), [
        { level: 'ERROR', text: 'err_webbrowser_open: Failed to open web browser. Please open manually at http://127.0.0.1:3030' },
        { level: 'INFO', text: 'Starting server at http://127.0.0.1:3030' },
        { level: 'INFO', text: 'WebSocket connected!' },
      ]);
    } finally {
      await server.stop();
    }
  });
});
