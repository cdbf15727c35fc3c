// How the printed summary falls into pages. The page lays the summary out
// unseen, measures every block and every table row, and cuts the pages itself:
// so every page can say "page n / N" and every slice of a table carries its
// column headings, whatever the engine's own page breaking can do.

/** A measured part of the summary, in the order it is printed. */
export type FlowItem =
  | { readonly kind: 'block'; readonly id: string; readonly height: number }
  | {
      readonly kind: 'table';
      readonly id: string;
      /** The heading above the table; printed once, with its first slice. */
      readonly title: number;
      /** The column headings, printed again above every slice. */
      readonly head: number;
      readonly rows: readonly number[];
      /** The totals row, printed once under the last row. */
      readonly foot: number;
    };

/** What one page shows of a flow item. */
export type Piece =
  | { readonly kind: 'block'; readonly id: string }
  | {
      readonly kind: 'table';
      readonly id: string;
      /** Rows `from` up to, not including, `to`. */
      readonly from: number;
      readonly to: number;
      readonly title: boolean;
      readonly foot: boolean;
    };

/**
 * Cuts the flow into pages of `pageHeight` (the same unit as the heights).
 * Blocks are never split; they go to the next page when they do not fit. A
 * table starts on the current page when its heading, its column headings and
 * its first row fit there, and goes on over as many pages as needed, the
 * column headings repeated; its totals row stays with its last row. A part
 * taller than a page gets a page of its own (and overflows it).
 *
 * @example paginate([{ kind: 'block', id: 'a', height: 60 }, { kind: 'block', id: 'b', height: 60 }], 100)
 *   // [[{ kind: 'block', id: 'a' }], [{ kind: 'block', id: 'b' }]]
 */
export function paginate(flow: readonly FlowItem[], pageHeight: number): Piece[][] {
  const pages: Piece[][] = [[]];
  let used = 0;
  const newPage = () => {
    pages.push([]);
    used = 0;
  };
  const current = () => pages[pages.length - 1]!;

  for (const item of flow) {
    if (item.kind === 'block') {
      if (used > 0 && used + item.height > pageHeight) newPage();
      current().push({ kind: 'block', id: item.id });
      used += item.height;
      continue;
    }
    const count = item.rows.length;
    const firstRow = count > 0 ? item.rows[0]! : 0;
    const lastExtra = count <= 1 ? item.foot : 0;
    if (used > 0 && used + item.title + item.head + firstRow + lastExtra > pageHeight) newPage();
    used += item.title + item.head;
    let from = 0;
    let title = true;
    for (let i = 0; i < count; i++) {
      const need = item.rows[i]! + (i === count - 1 ? item.foot : 0);
      if (i > from && used + need > pageHeight) {
        current().push({ kind: 'table', id: item.id, from, to: i, title, foot: false });
        newPage();
        used = item.head;
        from = i;
        title = false;
      }
      used += item.rows[i]!;
    }
    current().push({ kind: 'table', id: item.id, from, to: count, title, foot: true });
    used += item.foot;
  }
  return pages;
}
