// The page forbids being shown in a frame of another site, and a site that
// opens it in a window keeps no handle on that window: such a frame's
// WebSocket would carry the page's own Origin, and removing the frame, or
// closing or navigating the window, would send the stop signal.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { httpRequest, startGridwick } from '../lib/server.mjs';

let server;
before(async () => { server = await startGridwick(); });
after(async () => { await server?.stop(); });

for (const [method, target] of [['GET', '/'], ['GET', '/?embed=1'], ['HEAD', '/'], ['POST', '/']]) {
  test(`${method} ${target} forbids every frame and every opener's handle`, async () => {
    const response = await httpRequest(target, { method });
    assert.equal(response.status, 200);
    assert.equal(response.headers['x-frame-options'], 'DENY');
    assert.equal(response.headers['content-security-policy'], "frame-ancestors 'none'");
    assert.equal(response.headers['cross-origin-opener-policy'], 'same-origin');
  });
}

test('other replies carry no page headers', async () => {
  const response = await httpRequest('/favicon.ico');
  assert.equal(response.status, 404);
  assert.equal(response.headers['x-frame-options'], undefined);
  assert.equal(response.headers['cross-origin-opener-policy'], undefined);
});
