// Starts the real gridwick binary for a test and ends it again, and talks to
// it over HTTP and WebSocket.
//
// Each instance runs in a fresh temporary working directory (where its
// gridwick.log lands) with a stub `xdg-open` first on PATH that records the
// URL it was asked to open instead of starting a browser.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, existsSync, chmodSync, mkdirSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import WebSocket from 'ws';

export const PORT = 3030;
export const HOST = '127.0.0.1';
export const ORIGIN = `http://${HOST}:${PORT}`;

const binary = process.env.GRIDWICK_BIN;

// The repository's test data (tests/data), or the folder the build was
// configured with (GRIDWICK_TEST_DATA_DIR).
export const dataDir = process.env.GRIDWICK_TEST_DATA_DIR
  ?? path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'data');

export function portIsOpen() {
  return new Promise((resolve) => {
    const socket = net.connect(PORT, HOST);
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// Resolves once `predicate` (which may be async) holds; fails after timeoutMs.
export async function waitFor(predicate, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await predicate()) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Starts gridwick with `args`. Resolves once port 3030 accepts connections
// (or, with { waitForPort: false }, as soon as the process is started).
//
// Port 3030 is shared by every test on this machine, so a start first waits
// up to a minute for it to be free, unless { portFree: false } says that
// another instance is meant to hold it. Other options:
//   workDir   the working directory instead of a fresh temporary one
//   browser   false: no `xdg-open` anywhere on PATH, so the launch fails
//   argv0     the program name the process receives as its first argument
export async function startGridwick(args = [], {
  waitForPort = true, portFree = true, workDir, browser = true, argv0,
} = {}) {
  if (!binary) throw new Error('GRIDWICK_BIN is not set');
  if (portFree) {
    await waitFor(async () => !(await portIsOpen()), 60000, `port ${PORT} to be free`);
  }
  const dir = workDir ?? mkdtempSync(path.join(os.tmpdir(), 'gridwick-test-'));
  const stubDir = path.join(dir, 'stub-bin');
  mkdirSync(stubDir, { recursive: true });
  const openedFile = path.join(dir, 'opened-urls.txt');
  if (browser) {
    const stub = path.join(stubDir, 'xdg-open');
    writeFileSync(stub, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${openedFile}'\n`);
    chmodSync(stub, 0o755);
  }

  const child = spawn(binary, args, {
    cwd: dir,
    env: { ...process.env, PATH: browser ? `${stubDir}:${process.env.PATH}` : stubDir },
    stdio: ['ignore', 'pipe', 'pipe'],
    ...(argv0 === undefined ? {} : { argv0 }),
  });
  const server = {
    child,
    dir,
    stdout: '',
    stderr: '',
    // Resolves once the process has ended and its output has been read.
    exited: new Promise((resolve) => child.once('close', (code, signal) => resolve({ code, signal }))),
    logPath: path.join(dir, 'gridwick.log'),
    readLog() { return existsSync(this.logPath) ? readFileSync(this.logPath, 'utf8') : null; },
    openedUrls() { return existsSync(openedFile) ? readFileSync(openedFile, 'utf8') : ''; },
    // The browser is not waited for: resolves with openedUrls() once the stub
    // has recorded something.
    async waitForOpenedUrls() {
      await waitFor(() => this.openedUrls() !== '', 10000, 'the browser to be opened');
      return this.openedUrls();
    },
    // Ends the process if it still runs and waits for it.
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return this.exited;
    },
  };
  child.stdout.on('data', (d) => { server.stdout += d; });
  child.stderr.on('data', (d) => { server.stderr += d; });
  if (waitForPort) {
    await Promise.race([
      waitFor(portIsOpen, 10000, 'gridwick to listen on port 3030'),
      server.exited.then(({ code }) => { throw new Error(`gridwick exited early with ${code}: ${server.stderr}`); }),
    ]);
  }
  return server;
}

// The records of a log file's text, each { level, text }, after checking the
// frame "[YYYY-MM-DD HH:MM:SS] LEVEL: " of every one. A record's text may
// span several lines; a line that starts no record continues the one before.
export function parseLog(logText) {
  const records = [];
  const lines = logText.split('\n');
  if (lines.pop() !== '') throw new Error('the log does not end with a line feed');
  for (const line of lines) {
    const match = /^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (INFO|WARNING|ERROR): (.*)$/s.exec(line);
    if (match) records.push({ level: match[1], text: match[2] });
    else if (records.length > 0) records.at(-1).text += `\n${line}`;
    else throw new Error(`the log starts with a line that is no record: ${line}`);
  }
  return records;
}

// Sends one HTTP request on a connection of its own and resolves with
// { status, headers, body } (body a Buffer).
export function httpRequest(target, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: HOST, port: PORT, path: target, method, headers, agent: false }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({
        status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks),
      }));
    });
    request.on('error', reject);
    request.end(body);
  });
}

// A WebSocket client that keeps every message it receives, in order.
export class Client {
  constructor(socket) {
    this.socket = socket;
    this.messages = [];
    this.waiting = [];
    this.closed = new Promise((resolve) => socket.once('close', (code) => {
      resolve(code);
      for (const w of this.waiting.splice(0)) w.reject(new Error(`connection closed (${code})`));
    }));
    socket.on('message', (data, isBinary) => {
      const message = isBinary ? data : data.toString('utf8');
      const waiter = this.waiting.shift();
      if (waiter) waiter.resolve(message);
      else this.messages.push(message);
    });
  }

  send(data, options = {}) { this.socket.send(data, options); }

  // The next message, waiting up to `timeoutMs` for it.
  next(timeoutMs = 10000) {
    if (this.messages.length > 0) return Promise.resolve(this.messages.shift());
    if (this.socket.readyState === WebSocket.CLOSED) return Promise.reject(new Error('connection closed'));
    return new Promise((resolve, reject) => {
      const waiter = { resolve, reject };
      const timer = setTimeout(() => {
        this.waiting.splice(this.waiting.indexOf(waiter), 1);
        reject(new Error('no message arrived'));
      }, timeoutMs);
      waiter.resolve = (m) => { clearTimeout(timer); resolve(m); };
      waiter.reject = (e) => { clearTimeout(timer); reject(e); };
      this.waiting.push(waiter);
    });
  }

  // Sends `text` and resolves with the next message.
  async ask(text) {
    this.send(text);
    return this.next();
  }

  close() { this.socket.terminate(); }
}

// Opens a WebSocket at `target` (by default without an Origin header) and
// resolves with a Client once the handshake has succeeded.
export function openSocket(target = '/ws', { origin, headers } = {}) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://${HOST}:${PORT}${target}`, { origin, headers, perMessageDeflate: false });
    const client = new Client(socket);
    socket.once('open', () => resolve(client));
    socket.once('unexpected-response', (request, response) => {
      reject(Object.assign(new Error(`handshake refused with ${response.statusCode}`), { status: response.statusCode }));
      request.destroy();
    });
    socket.once('error', reject);
  });
}

// The GridMessage text of a value, as the page writes it.
export function gridMessage(value) {
  return JSON.stringify({ string_value: value });
}

// The request headers of a WebSocket opening handshake, without Host.
export const HANDSHAKE = {
  Connection: 'Upgrade',
  Upgrade: 'websocket',
  'Sec-WebSocket-Version': '13',
  'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
};

// The bytes of a request: its line, Host, `headers`, an empty line, `body`.
export function requestText(target, { method = 'GET', headers = {}, body = '' } = {}) {
  const lines = [`${method} ${target} HTTP/1.1`, `Host: ${HOST}:${PORT}`,
    ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`)];
  return Buffer.concat([Buffer.from(`${lines.join('\r\n')}\r\n\r\n`, 'latin1'), Buffer.from(body)]);
}

// A WebSocket frame as a client sends it, masked with the key 0 so that the
// payload stands as it is. Opcode 1 is text, 0 a continuation.
export function clientFrame(payload, { opcode = 1, fin = true } = {}) {
  const data = Buffer.from(payload);
  const first = (fin ? 0x80 : 0) | opcode;
  let header;
  if (data.length < 126) {
    header = Buffer.from([first, 0x80 | data.length]);
  } else if (data.length < 65536) {
    header = Buffer.from([first, 0x80 | 126, 0, 0]);
    header.writeUInt16BE(data.length, 2);
  } else {
    header = Buffer.from([first, 0x80 | 127, 0, 0, 0, 0, 0, 0, 0, 0]);
    header.writeBigUInt64BE(BigInt(data.length), 2);
  }
  return Buffer.concat([header, Buffer.alloc(4), data]);
}

// A text frame as the server sends it: unmasked.
export function serverTextFrame(text) {
  const data = Buffer.from(text);
  if (data.length >= 126) throw new Error('only short frames');
  return Buffer.concat([Buffer.from([0x81, data.length]), data]);
}

// A TCP connection to the server that keeps every byte it receives.
export class RawConnection {
  static open() {
    return new Promise((resolve, reject) => {
      const socket = net.connect(PORT, HOST);
      socket.once('connect', () => { socket.removeListener('error', reject); resolve(new RawConnection(socket)); });
      socket.once('error', reject);
    });
  }

  constructor(socket) {
    this.socket = socket;
    this.received = Buffer.alloc(0);
    this.listeners = new Set();
    this.isClosed = false;
    this.closed = new Promise((resolve) => socket.once('close', () => {
      this.isClosed = true;
      resolve();
      for (const listener of this.listeners) listener();
    }));
    // The server may end a connection that is still sending.
    socket.on('error', () => {});
    socket.on('data', (data) => {
      this.received = Buffer.concat([this.received, data]);
      for (const listener of this.listeners) listener();
    });
  }

  write(bytes) { this.socket.write(bytes); }

  // Resolves with the bytes received once `until(received)` holds or the
  // server has closed the connection; fails after `timeoutMs`.
  read(until = () => false, timeoutMs = 10000) {
    return new Promise((resolve, reject) => {
      const check = () => {
        if (!until(this.received) && !this.isClosed) return;
        clearTimeout(timer);
        this.listeners.delete(check);
        resolve(this.received);
      };
      const timer = setTimeout(() => {
        this.listeners.delete(check);
        reject(new Error(`no answer in ${timeoutMs} ms; received ${JSON.stringify(this.received.toString('latin1').slice(0, 200))}`));
      }, timeoutMs);
      this.listeners.add(check);
      check();
    });
  }

  close() { this.socket.destroy(); }
}

// Writes `bytes` on a new connection in one write and resolves with what the
// server sends until `until(received)` holds or it closes the connection.
export async function rawExchange(bytes, until) {
  const connection = await RawConnection.open();
  connection.write(bytes);
  const received = await connection.read(until);
  connection.close();
  return received;
}

// The end of an HTTP reply's header in `received`, or -1.
export function headerEnd(received) {
  const end = received.indexOf('\r\n\r\n');
  return end < 0 ? -1 : end + 4;
}
