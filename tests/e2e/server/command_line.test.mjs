// The log switch and the usage line.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { openSocket, startGridwick } from '../lib/server.mjs';

const binary = process.env.GRIDWICK_BIN;

// Starts gridwick, waits until a WebSocket is served (so that the start-up
// is complete) and ends it again.
async function run(args, options = {}) {
  const server = await startGridwick(args, options);
  (await openSocket()).close();
  await server.stop();
  return { stdout: server.stdout, logged: existsSync(server.logPath) };
}

describe('the command line', () => {
  test('without arguments: no log and nothing on standard output', async () => {
    assert.deepEqual(await run([]), { stdout: '', logged: false });
  });

  test('"log" alone turns the log on and prints nothing', async () => {
    assert.deepEqual(await run(['log']), { stdout: '', logged: true });
  });

  for (const args of [['--log'], ['LOG'], [''], ['log', 'log'], ['log', 'x'], ['x', 'log']]) {
    test(`${JSON.stringify(args)} prints the usage line and leaves the log off`, async () => {
      assert.deepEqual(await run(args), { stdout: `\nUsage: ${binary} [--log]\n`, logged: false });
    });
  }

  test('the usage line shows the program name as it was received', async () => {
    const { stdout } = await run(['--log'], { argv0: './bin/gridwick' });
    assert.equal(stdout, '\nUsage: ./bin/gridwick [--log]\n');
  });
});
