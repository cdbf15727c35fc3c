import { describe, expect, it } from 'vitest';
import { BridgeError, findBridge, packArguments, windowInvoke, type WebViewChannel } from './bridge';

/** WebView2's channel as the page sees it, with the shell's side in the test's hands. */
function fakeWebView() {
  const sent: Array<{ id: number; cmd: string; args: string; bytes: Record<string, string> }> = [];
  const listeners: Array<(event: { data: unknown }) => void> = [];
  const channel: WebViewChannel = {
    postMessage: (message) => sent.push(message as (typeof sent)[number]),
    addEventListener: (_type, listener) => listeners.push(listener),
  };
  const reply = (data: unknown) => listeners.forEach((listener) => listener({ data }));
  return { channel, sent, reply, listeners };
}

const windowWith = (parts: object) => parts as unknown as Window;

describe('the Windows transport', () => {
  it('matches each reply with its call by id, whatever the order', async () => {
    const webview = fakeWebView();
    const invoke = windowInvoke(windowWith({ chrome: { webview: webview.channel } }));
    const first = invoke('scan_pcpaie_folder', { path: 'C:\\Paie' });
    const second = invoke('write_file_bytes', { path: 'C:\\p.quartalopack', data: [1, 2] });
    expect(webview.sent.map((m) => [m.id, m.cmd, m.args])).toEqual([
      [1, 'scan_pcpaie_folder', '{"path":"C:\\\\Paie"}'],
      [2, 'write_file_bytes', '{"path":"C:\\\\p.quartalopack","data":[1,2]}'],
    ]);
    webview.reply({ id: 2, ok: false, value: 'Écriture C:\\p.quartalopack: refusé' });
    webview.reply({ id: 99, ok: true, value: 'not ours' });
    webview.reply('not a reply');
    webview.reply({ id: 1, ok: true, value: { employees: [] } });
    await expect(first).resolves.toEqual({ employees: [] });
    await expect(second).rejects.toEqual(new BridgeError('Écriture C:\\p.quartalopack: refusé'));
  });

  it('sends long byte arrays apart as Base64, once', () => {
    const data = Array.from({ length: 5000 }, (_, i) => i % 256);
    const packed = packArguments({ path: 'x', data, short: [1, 2, 3], text: Array(5000).fill('a') });
    expect(Object.keys(packed.bytes)).toEqual(['data']);
    expect(Uint8Array.from(atob(packed.bytes.data!), (c) => c.charCodeAt(0))).toEqual(Uint8Array.from(data));
    expect(JSON.parse(packed.args)).toEqual({ path: 'x', short: [1, 2, 3], text: Array(5000).fill('a') });
    // A value that is not a byte keeps the whole array in the JSON text.
    expect(packArguments({ data: [...data, 256] }).bytes).toEqual({});
  });

  it('prefers the Linux channel and listens to WebView2 once per window', () => {
    const linux = { invoke: async () => 'linux' };
    const webview = fakeWebView();
    expect(findBridge(windowWith({ __QUARTALO__: linux, chrome: { webview: webview.channel } }))).toBe(linux);
    const win = windowWith({ chrome: { webview: webview.channel } });
    expect(findBridge(win)).toBe(findBridge(win));
    expect(webview.listeners).toHaveLength(1);
    expect(findBridge(windowWith({}))).toBeUndefined();
  });
});
