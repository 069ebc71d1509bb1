// The two routes, the rejections, and the Origin check on the WebSocket.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import {
  HANDSHAKE, ORIGIN, clientFrame, gridMessage, httpRequest, openSocket, parseLog, rawExchange,
  requestText, startGridwick,
} from '../lib/server.mjs';

const page = readFileSync(new URL('../../../server/page/index.html', import.meta.url));

const handshake = HANDSHAKE;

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

describe('the absolute form of a target', () => {
  const targets = [
    ['http://127.0.0.1:3030/', 200], ['http://localhost:3030/?a=1', 200], ['HTTP://LocalHost:3030/', 200],
    ['http://127.0.0.1:3030', 200], ['http://127.0.0.1:3030?a', 200], ['http://127.0.0.1:3030/favicon.ico', 404],
    ['http://127.0.0.1:3030/ws', 400], ['http://evil.example/', 404], ['http://evil.example:3030/', 404],
    ['http://127.0.0.1:3031/', 404], ['http://127.0.0.1/', 404], ['http://127.0.0.1:3030@evil.example/', 404],
    ['https://127.0.0.1:3030/', 404],
  ];
  for (const [target, status] of targets) {
    test(`${target} is ${status}`, async () => {
      const response = await httpRequest(target);
      assert.equal(response.status, status);
      if (status === 200) assert.ok(response.body.equals(page));
    });
  }

  test('http://localhost:3030/ws/ upgrades a handshake', async () => {
    const before = connectedRecords();
    const received = await rawExchange(
      Buffer.concat([requestText('http://localhost:3030/ws/', { headers: handshake }), clientFrame(emptyGrid)]),
      (data) => data.includes(firstRow),
    );
    assert.match(received.toString('latin1'), /^HTTP\/1\.1 101 /);
    assert.equal(connectedRecords(), before + 1);
  });
});

describe('a request the parser refuses', () => {
  const requests = [
    ['a header line without a colon', 400, 'GET / HTTP/1.1\r\nHost: x\r\nno colon\r\n\r\n'],
    ['a header name with a space', 400, 'GET / HTTP/1.1\r\nHost: x\r\nBad Name: 1\r\n\r\n'],
    ['version 2.0', 400, 'GET / HTTP/2.0\r\nHost: x\r\n\r\n'],
    ['version 1.2', 400, 'GET / HTTP/1.2\r\nHost: x\r\n\r\n'],
    ['no version', 400, 'GET /\r\nHost: x\r\n\r\n'],
    ['a method with a bad character', 400, 'G(T / HTTP/1.1\r\nHost: x\r\n\r\n'],
    ['two different lengths', 400, 'POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab'],
    ['a length that is no number', 400, 'POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n'],
    ['a broken chunk', 400, 'POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n'],
    ['at the WebSocket route, a broken header', 400, `GET /ws HTTP/1.1\r\n${Object.entries(handshake).map(([k, v]) => `${k}: ${v}\r\n`).join('')}bad\r\n\r\n`],
    ['20 KB of headers', 431, `GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${'a'.repeat(20000)}\r\n\r\n`],
    ['a request line of 20 KB', 414, `GET /${'a'.repeat(20000)} HTTP/1.1\r\nHost: x\r\n\r\n`],
    ['a body of 64 KiB and one byte', 413, requestText('/', { method: 'POST', headers: { 'Content-Length': 65537 }, body: 'b'.repeat(65537) })],
    ['a chunked body of 100 KB', 413, requestText('/', { method: 'POST', headers: { 'Transfer-Encoding': 'chunked' }, body: `186a0\r\n${'b'.repeat(100000)}\r\n0\r\n\r\n` })],
  ];
  for (const [what, status, request] of requests) {
    test(`${what}: ${status} in plain text, then the connection ends`, async () => {
      const received = (await rawExchange(Buffer.from(request, 'latin1'), () => false)).toString('latin1');
      const reason = /^HTTP\/1\.1 (\d+) (.+)\r\n/.exec(received);
      assert.ok(reason, `a status line in ${JSON.stringify(received.slice(0, 100))}`);
      assert.equal(Number(reason[1]), status);
      const [head, body] = received.split('\r\n\r\n');
      assert.match(head, /\r\nContent-Type: text\/plain; charset=utf-8\r\n/i);
      assert.match(head, /\r\nConnection: close\r\n/i);
      assert.equal(body, reason[2]);
    });
  }

  test('a body of exactly 64 KiB is taken', async () => {
    const response = await httpRequest('/', { method: 'POST', body: 'b'.repeat(65536) });
    assert.equal(response.status, 200);
    assert.ok(response.body.equals(page));
  });
});
