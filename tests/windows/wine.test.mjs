// The Windows programs under Wine: gridwick.exe started as users start it and
// driven over real sockets, and gridwick-solve.exe checked against the native
// gridwick-solve.
//
//   GRIDWICK_WINDOWS_DIR=build/windows GRIDWICK_NATIVE_SOLVE=build/dev/tools/gridwick-solve \
//     node --test-reporter=spec tests/windows/wine.test.mjs
//
// (Run directly rather than under `node --test`, so that a SIGTERM reaches
// this process, which then cleans up.)
// Everything runs in a throwaway Wine prefix that is removed, with its
// wineserver, at the end. The default browser is a stub named by BROWSER,
// which Wine's browser launcher reaches through xdg-open; it records the URL.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  ORIGIN, gridMessage, httpRequest, openSocket, parseLog, portIsOpen, waitFor,
} from '../e2e/lib/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const windowsDir = path.resolve(process.env.GRIDWICK_WINDOWS_DIR ?? 'build/windows');
const nativeSolve = path.resolve(process.env.GRIDWICK_NATIVE_SOLVE ?? 'build/dev/tools/gridwick-solve');
const gridwickExe = path.join(windowsDir, 'server', 'gridwick.exe');
const solveExe = path.join(windowsDir, 'tools', 'gridwick-solve.exe');
const pageFile = path.join(here, '..', '..', 'server', 'page', 'index.html');
const puzzleDir = path.join(here, '..', 'data', 'puzzles');

// Creating a prefix takes Wine some 10 s, far more on a busy machine.
const BOOT_TIMEOUT_MS = 240_000;
const START_TIMEOUT_MS = 60_000;

const PUZZLE = '980700600750040000003008070500007030009400000000020100300000001090005080005200006';
const SOLUTION = '981752643752643819463198275514867932629431758837529164348976521296315487175284396';
// Passes the starting checks, but the last cell of the first row has no
// digit left; the search says so on standard output.
const NO_SOLUTION = `12345678${'0'.repeat(9)}9${'0'.repeat(63)}`;
const NO_SOLUTION_MESSAGE = 'Cannot produce a solution for this staring grid.\n';

const scratch = mkdtempSync(path.join(os.tmpdir(), 'gridwick-wine-'));
const browserLog = path.join(scratch, 'browser-urls.txt');
const env = {
  ...process.env,
  WINEPREFIX: path.join(scratch, 'prefix'),
  WINEDEBUG: '-all',
  WINEDLLOVERRIDES: 'mscoree,mshtml=',
  BROWSER: path.join(scratch, 'browser'),
};
// No display and no desktop: xdg-open then goes straight to BROWSER rather
// than to a real browser.
for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'XDG_CURRENT_DESKTOP', 'DESKTOP_SESSION']) delete env[name];

const running = new Set();

// Runs a command to its end; resolves with { code, stdout, stderr }.
function run(command, args, { timeoutMs = 60_000, input } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd: scratch, env, stdio: ['pipe', 'pipe', 'pipe'] });
    running.add(child);
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => { stdout += d; });
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.once('error', reject);
    child.once('close', (code, signal) => {
      clearTimeout(timer);
      running.delete(child);
      if (signal) reject(new Error(`${command} ${args.join(' ')} ended by ${signal}: ${stderr}`));
      else resolve({ code, stdout, stderr });
    });
    child.stdin.end(input);
  });
}


// Starts gridwick.exe with `args` in a fresh working directory and resolves
// once it listens on port 3030. With { desktop: true } it is started as from
// the desktop: from a copy in that directory, with no standard input, output
// or error at all.
async function startGridwick(name, args, { desktop = false } = {}) {
  // Other test runs on this machine use the port too.
  await waitFor(async () => !(await portIsOpen()), 120_000, 'port 3030 to be free');
  const dir = path.join(scratch, name);
  mkdirSync(dir);
  let command = ['wine', gridwickExe, ...args];
  if (desktop) {
    copyFileSync(gridwickExe, path.join(dir, 'gridwick.exe'));
    // Wine's start, like Explorer, passes no standard handles to a GUI
    // program, and waits for it and ends with its exit status.
    command = ['wine', 'start', '/wait', '/unix', path.join(dir, 'gridwick.exe'), ...args];
  }
  const child = spawn(command[0], command.slice(1), { cwd: dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  const server = {
    dir,
    stdout: '',
    stderr: '',
    exited: new Promise((resolve) => child.once('close', (code, signal) => {
      running.delete(child);
      resolve({ code, signal });
    })),
    readLog() {
      const file = path.join(dir, 'gridwick.log');
      return existsSync(file) ? readFileSync(file, 'utf8') : null;
    },
  };
  child.stdout.on('data', (d) => { server.stdout += d; });
  child.stderr.on('data', (d) => { server.stderr += d; });
  await Promise.race([
    waitFor(portIsOpen, START_TIMEOUT_MS, 'gridwick.exe to listen on port 3030'),
    server.exited.then(({ code }) => { throw new Error(`gridwick.exe exited early with ${code}: ${server.stderr}`); }),
  ]);
  return server;
}

// Sends the stop signal and resolves with the exit status.
async function stop(server, client) {
  client.send(gridMessage('X'));
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('gridwick.exe did not stop')), 30_000);
  });
  const { code } = await Promise.race([server.exited, timeout]).finally(() => clearTimeout(timer));
  return code;
}

function cleanUp() {
  for (const child of running) child.kill('SIGKILL');
  spawnSync('wineserver', ['-k'], { env, stdio: 'ignore', timeout: 30_000 });
  rmSync(scratch, { recursive: true, force: true });
}
process.once('SIGTERM', () => { cleanUp(); process.exit(1); });

before(async () => {
  for (const file of [gridwickExe, solveExe, nativeSolve]) assert.ok(existsSync(file), `${file} is missing`);
  writeFileSync(env.BROWSER, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${browserLog}'\n`);
  chmodSync(env.BROWSER, 0o755);
  const boot = await run('wineboot', ['--init'], { timeoutMs: BOOT_TIMEOUT_MS });
  assert.equal(boot.code, 0, `wineboot failed: ${boot.stderr}`);
}, { timeout: BOOT_TIMEOUT_MS + 10_000 });

after(cleanUp);

test('gridwick-solve.exe answers every line as the native gridwick-solve does', { timeout: 120_000 }, async () => {
  const firstLines = (file, count) => readFileSync(path.join(puzzleDir, file), 'utf8').split('\n').slice(0, count);
  const input = [
    ...firstLines('forum_hardest_1905_11plus.txt', 3),
    ...firstLines('clue17_sample10000.txt', 2),
    ...firstLines('magictour_top1465.txt', 2),
    NO_SOLUTION,
    `11${PUZZLE.slice(2)}`,
    PUZZLE.slice(1),
    '',
  ].join('\n');
  const windows = await run('wine', [solveExe], { input, timeoutMs: 60_000 });
  const nativeAnswers = await run(nativeSolve, [], { input });
  // Standard output is in text mode on Windows: lines end in CR LF.
  assert.equal(windows.stdout.replaceAll('\r\n', '\n'), nativeAnswers.stdout);
  assert.equal(windows.code, nativeAnswers.code);
  assert.equal(windows.code, 1, 'the short line is an error');
  assert.match(windows.stderr.replaceAll('\r\n', '\n'), new RegExp(NO_SOLUTION_MESSAGE));
});

test('gridwick.exe log: opens the browser, serves the page, solves, logs, refuses other origins and stops with 0', { timeout: 240_000 }, async () => {
  const server = await startGridwick('with-log', ['log']);

  await waitFor(() => existsSync(browserLog), 30_000, 'the browser stub');
  // Wine's launcher adds the root path's slash.
  assert.match(readFileSync(browserLog, 'utf8'), /^http:\/\/127\.0\.0\.1:3030\/?\n$/);

  const page = await httpRequest('/');
  assert.equal(page.status, 200);
  assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
  assert.ok(page.body.equals(readFileSync(pageFile)), 'the page is served byte for byte');

  await assert.rejects(openSocket('/ws', { origin: 'http://example.com' }), { status: 403 });

  const client = await openSocket('/ws', { origin: ORIGIN });
  assert.equal(await client.ask(gridMessage(PUZZLE)), gridMessage(SOLUTION));
  assert.equal(await client.ask(gridMessage(NO_SOLUTION)), gridMessage('FAILURE'));
  assert.equal(await stop(server, client), 0);

  // The search's message reaches standard output with its line feed as is.
  assert.equal(server.stdout, NO_SOLUTION_MESSAGE);
  const log = server.readLog();
  assert.ok(!log.includes('\r'), 'records end in a line feed only');
  const digits = `[${[...SOLUTION].join(', ')}]`;
  assert.deepEqual(parseLog(log), [
    { level: 'INFO', text: 'Starting server at http://127.0.0.1:3030' },
    { level: 'INFO', text: 'WebSocket connected!' },
    { level: 'INFO', text: `Received from client: ${gridMessage(PUZZLE)}` },
    { level: 'INFO', text: `Solution is:\n${digits}` },
    { level: 'INFO', text: `Received from client: ${gridMessage(NO_SOLUTION)}` },
    { level: 'INFO', text: `No solution found for:\n "${NO_SOLUTION}"` },
    { level: 'INFO', text: `Received from client: ${gridMessage('X')}` },
  ]);
});

test('gridwick.exe --log started from the desktop: usage line and search message go nowhere, no log, serves', { timeout: 120_000 }, async () => {
  const server = await startGridwick('desktop', ['--log'], { desktop: true });
  const client = await openSocket('/ws');
  assert.equal(await client.ask(gridMessage(NO_SOLUTION)), gridMessage('FAILURE'));
  assert.equal(await stop(server, client), 0);
  assert.equal(server.readLog(), null);
});

test('gridwick.exe log with no browser registered: logs the failure first and serves', { timeout: 120_000 }, async () => {
  const removed = await run('wine', ['reg', 'delete', 'HKCR\\http', '/f']);
  assert.equal(removed.code, 0, removed.stdout + removed.stderr);
  rmSync(browserLog, { force: true });

  const server = await startGridwick('no-browser', ['log']);
  const client = await openSocket('/ws');
  assert.equal(await client.ask(gridMessage(PUZZLE)), gridMessage(SOLUTION));
  assert.equal(await stop(server, client), 0);

  assert.equal(existsSync(browserLog), false);
  assert.deepEqual(parseLog(server.readLog()).slice(0, 2), [
    { level: 'ERROR', text: 'err_webbrowser_open: Failed to open web browser. Please open manually at http://127.0.0.1:3030' },
    { level: 'INFO', text: 'Starting server at http://127.0.0.1:3030' },
  ]);
});
