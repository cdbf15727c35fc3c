// Decodes test cases with the platform's TextDecoder, the reference for the
// reader's own decoders. Input: one case per line, "<mode> <hex bytes>";
// output: the UTF-8 bytes of each result in hex, one per line.
//   utf8 - bytes as UTF-8, a leading byte-order mark kept as U+FEFF
//   text - table text: a UTF-8 or UTF-16 byte-order mark selects that
//          encoding, otherwise windows-1256
import { readFileSync, writeFileSync } from 'node:fs';

const [input, output] = process.argv.slice(2);
const decoders = {
  utf8Kept: new TextDecoder('utf-8', { ignoreBOM: true }),
  utf8: new TextDecoder('utf-8'),
  utf16le: new TextDecoder('utf-16le'),
  utf16be: new TextDecoder('utf-16be'),
  windows1256: new TextDecoder('windows-1256'),
};

// Each TextDecoder drops the mark of its own encoding, so choosing the
// decoder by the mark gives the sniffing rule.
function decoderFor(bytes) {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return decoders.utf8;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return decoders.utf16le;
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return decoders.utf16be;
  return decoders.windows1256;
}

const lines = readFileSync(input, 'utf8').split('\n').filter((line) => line.length > 0);
const results = lines.map((line) => {
  const [mode, hex = ''] = line.split(' ');
  const bytes = Buffer.from(hex, 'hex');
  const decoder = mode === 'utf8' ? decoders.utf8Kept : decoderFor(bytes);
  return Buffer.from(decoder.decode(bytes), 'utf8').toString('hex');
});
writeFileSync(output, results.join('\n') + '\n');
