// The two routes, the rejections, and the Origin check on the WebSocket.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { ORIGIN, gridMessage, httpRequest, openSocket, parseLog, startGridwick } from '../lib/server.mjs';

const page = readFileSync(new URL('../../../server/page/index.html', import.meta.url));

const handshake = {
  Connection: 'Upgrade',
  Upgrade: 'websocket',
  'Sec-WebSocket-Version': '13',
  'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
};

let server;
before(async () => { server = await startGridwick(['log']); });
after(async () => { await server?.stop(); });

const emptyGrid = gridMessage('0'.repeat(81));
const firstRow = '{"string_value":"123456789';

const connectedRecords = () => parseLog(server.readLog()).filter((r) => r.text === 'WebSocket connected!').length;

describe('the page route', () => {
  for (const [method, target] of [['GET', '/'], ['GET', '/?a=1&b'], ['POST', '/'], ['PUT', '/?x'], ['DELETE', '/']]) {
    test(`${method} ${target} returns the page byte for byte`, async () => {
      const response = await httpRequest(target, { method, body: method === 'GET' ? undefined : 'ignored' });
      assert.equal(response.status, 200);
      assert.equal(response.headers['content-type'], 'text/html; charset=utf-8');
      assert.ok(response.body.equals(page));
    });
  }

  test('HEAD / gets the headers of the page only', async () => {
    const response = await httpRequest('/', { method: 'HEAD' });
    assert.equal(response.status, 200);
    assert.equal(response.headers['content-length'], String(page.length));
    assert.equal(response.body.length, 0);
  });

  test('a WebSocket handshake at / gets the page', async () => {
    const response = await httpRequest('/', { headers: handshake });
    assert.equal(response.status, 200);
    assert.ok(response.body.equals(page));
  });
});

describe('other paths', () => {
  for (const target of ['/index.html', '/favicon.ico', '/WS', '/Ws', '/wss', '/ws2', '//ws', '/x/ws', '/%77s', '/ ws']) {
    test(`${target} is 404 with an empty body`, async () => {
      const response = await httpRequest(encodeURI(target), { headers: handshake });
      assert.equal(response.status, 404);
      assert.equal(response.body.length, 0);
    });
  }
});

describe('the WebSocket route', () => {
  for (const target of ['/ws', '/ws/', '/ws/a/b', '/ws?x=1']) {
    test(`upgrades a handshake at ${target}`, async () => {
      const before = connectedRecords();
      const client = await openSocket(target);
      assert.ok((await client.ask(emptyGrid)).startsWith(firstRow));
      assert.equal(connectedRecords(), before + 1);
      client.close();
    });
  }

  const notHandshakes = [
    ['a plain GET', 'GET', {}],
    ['a POST with the upgrade headers', 'POST', handshake],
    ['a handshake without Sec-WebSocket-Key', 'GET', { ...handshake, 'Sec-WebSocket-Key': undefined }],
    ['a handshake of version 8', 'GET', { ...handshake, 'Sec-WebSocket-Version': '8' }],
    ['an upgrade to another protocol', 'GET', { ...handshake, Upgrade: 'h2c' }],
  ];
  for (const [what, method, headers] of notHandshakes) {
    test(`refuses ${what} with a 4xx plain-text reason`, async () => {
      const before = connectedRecords();
      const sent = Object.fromEntries(Object.entries(headers).filter(([, v]) => v !== undefined));
      const response = await httpRequest('/ws', { method, headers: sent });
      assert.ok(response.status >= 400 && response.status < 500, `status ${response.status}`);
      assert.equal(response.headers['content-type'], 'text/plain; charset=utf-8');
      assert.ok(response.body.length > 0);
      assert.equal(connectedRecords(), before);
    });
  }

  test('answers several requests on one kept-alive connection', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const sockets = new Set();
    const statuses = [];
    for (const target of ['/', '/ws', '/nothing', '/']) {
      await new Promise((resolve, reject) => {
        http.get({ host: '127.0.0.1', port: 3030, path: target, agent }, (response) => {
          sockets.add(response.socket);
          statuses.push(response.statusCode);
          response.resume();
          response.on('end', resolve);
        }).on('error', reject);
      });
    }
    agent.destroy();
    assert.deepEqual(statuses, [200, 400, 404, 200]);
    assert.equal(sockets.size, 1);
  });
});
describe('the Origin check', () => {
  for (const origin of [undefined, ORIGIN, 'http://localhost:3030']) {
    test(`accepts a handshake with ${origin === undefined ? 'no Origin' : `Origin ${origin}`}`, async () => {
      const client = await openSocket('/ws', { origin });
      assert.ok((await client.ask(emptyGrid)).startsWith(firstRow));
      client.close();
    });
  }

  const refused = [
    'http://evil.example', 'null', '', 'http://127.0.0.1:3031', 'https://127.0.0.1:3030',
    'http://127.0.0.1', 'http://127.0.0.1:3030/', 'HTTP://127.0.0.1:3030', 'http://LOCALHOST:3030',
    'http://127.0.0.1:3030.evil.example', 'http://[::1]:3030',
  ];
  for (const origin of refused) {
    test(`refuses Origin ${JSON.stringify(origin)} with 403 and starts no handler`, async () => {
      const before = connectedRecords();
      const response = await httpRequest('/ws', { headers: { ...handshake, Origin: origin } });
      assert.equal(response.status, 403);
      assert.equal(response.headers['content-type'], 'text/plain; charset=utf-8');
      assert.equal(connectedRecords(), before);
    });
  }

  test('refuses two Origin headers even when one is ours', async () => {
    const response = await httpRequest('/ws', { headers: { ...handshake, Origin: [ORIGIN, 'http://evil.example'] } });
    assert.equal(response.status, 403);
  });
});
