// Starts the real gridwick binary for a test and ends it again.
//
// Each instance runs in a fresh temporary working directory (where its
// gridwick.log lands) with a stub `xdg-open` first on PATH that records the
// URL it was asked to open instead of starting a browser.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, existsSync, chmodSync, mkdirSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const PORT = 3030;
export const HOST = '127.0.0.1';
export const ORIGIN = `http://${HOST}:${PORT}`;

const binary = process.env.GRIDWICK_BIN;

export function portIsOpen() {
  return new Promise((resolve) => {
    const socket = net.connect(PORT, HOST);
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

async function waitFor(predicate, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await predicate()) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Starts gridwick with `args`. Resolves once port 3030 accepts connections
// (or, with { waitForPort: false }, as soon as the process is started).
export async function startGridwick(args = [], { waitForPort = true, workDir } = {}) {
  if (!binary) throw new Error('GRIDWICK_BIN is not set');
  if (await portIsOpen()) throw new Error(`port ${PORT} is already in use`);
  const dir = workDir ?? mkdtempSync(path.join(os.tmpdir(), 'gridwick-test-'));
  const stubDir = path.join(dir, 'stub-bin');
  mkdirSync(stubDir, { recursive: true });
  const openedFile = path.join(dir, 'opened-urls.txt');
  const stub = path.join(stubDir, 'xdg-open');
  writeFileSync(stub, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${openedFile}'\n`);
  chmodSync(stub, 0o755);

  const child = spawn(binary, args, {
    cwd: dir,
    env: { ...process.env, PATH: `${stubDir}:${process.env.PATH}` },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const server = {
    child,
    dir,
    stdout: '',
    stderr: '',
    exited: new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal }))),
    logPath: path.join(dir, 'gridwick.log'),
    readLog() { return existsSync(this.logPath) ? readFileSync(this.logPath, 'utf8') : null; },
    openedUrls() { return existsSync(openedFile) ? readFileSync(openedFile, 'utf8') : ''; },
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
