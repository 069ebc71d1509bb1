// The page forbids being shown in a frame of another site: such a frame's
// WebSocket would carry the page's own Origin, and removing the frame would
// send the stop signal.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { httpRequest, startGridwick } from '../lib/server.mjs';

let server;
before(async () => { server = await startGridwick(); });
after(async () => { await server?.stop(); });

for (const [method, target] of [['GET', '/'], ['GET', '/?embed=1'], ['HEAD', '/'], ['POST', '/']]) {
  test(`${method} ${target} forbids every frame`, async () => {
    const response = await httpRequest(target, { method });
    assert.equal(response.status, 200);
    assert.equal(response.headers['x-frame-options'], 'DENY');
    assert.equal(response.headers['content-security-policy'], "frame-ancestors 'none'");
  });
}

test('other replies carry no page headers', async () => {
  const response = await httpRequest('/favicon.ico');
  assert.equal(response.status, 404);
  assert.equal(response.headers['x-frame-options'], undefined);
});
