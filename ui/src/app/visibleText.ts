// Identifiers drawn as they are: a direction control inside a matricule or a
// number would silently reorder what is shown ("4321" for "1234"), so each
// one is written out as a visible escape instead.

const DIRECTION_CONTROLS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

/** The text with every direction control shown as "[U+XXXX]". */
export function visibleControls(text: string): string {
  return text.replace(
    DIRECTION_CONTROLS,
    (c) => `[U+${c.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}]`,
  );
}
