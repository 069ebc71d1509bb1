// A second instance opens the browser, fails to bind port 3030 and ends with
// a failure status; the first one serves on undisturbed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gridMessage, openSocket, parseLog, startGridwick } from '../lib/server.mjs';

test('a second instance cannot bind and leaves the first one alone', async () => {
  const first = await startGridwick(['log']);
  try {
    const client = await openSocket();
    const second = await startGridwick(['log'], { waitForPort: false, portFree: false });
    const { code, signal } = await second.exited;
    assert.equal(signal, null);
    assert.notEqual(code, 0);
    assert.match(second.stderr, /^Failed to serve at 127\.0\.0\.1:3030: .+/);
    assert.equal(await second.waitForOpenedUrls(), 'http://127.0.0.1:3030\n');
    // Its start record was written; nothing follows it.
    assert.deepEqual(parseLog(second.readLog()), [{ level: 'INFO', text: 'Starting server at http://127.0.0.1:3030' }]);

    const grid = `11${'0'.repeat(79)}`;
    assert.equal(await client.ask(gridMessage(grid)), '{"string_value":"INVALID_INITIAL_GRID"}');
    (await openSocket()).close();
    assert.equal(first.child.exitCode, null);
  } finally {
    await first.stop();
  }
});
