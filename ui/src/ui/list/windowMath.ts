// Where the items of a long list stand when every item has the same height,
// save at most one drawn taller (a table row opened for corrections). Pure, so
// that the drawing can ask it cheaply on every scroll.

/** The shape of a list: how many items, their height in px, and the one taller item if any. */
export interface ListShape {
  readonly count: number;
  readonly itemHeight: number;
  /** Position of the taller item, or -1. */
  readonly tallAt: number;
  /** How much taller it is, in px. */
  readonly tallExtra: number;
}

/** The top of item `i` (or the end of the list for `i` = count), in px from the list's top. */
export function topOf(shape: ListShape, i: number): number {
  return i * shape.itemHeight + (shape.tallAt >= 0 && shape.tallAt < i ? shape.tallExtra : 0);
}

/** The items to draw for a view of `viewHeight` px scrolled to `scrollTop`, with `overscan` more on each side. */
export function drawnRange(
  shape: ListShape,
  scrollTop: number,
  viewHeight: number,
  overscan: number,
): { first: number; last: number } {
  const { count, itemHeight } = shape;
  const pastTall = shape.tallAt >= 0 && topOf(shape, shape.tallAt + 1) <= scrollTop;
  const top = Math.max(0, scrollTop - (pastTall ? shape.tallExtra : 0));
  const first = Math.min(count, Math.max(0, Math.floor(top / itemHeight) - overscan));
  const last = Math.min(count, Math.ceil((top + viewHeight) / itemHeight) + overscan);
  return { first, last };
}

/**
 * The scroll position that shows item `at` whole, the nearest such position
 * or the one that puts the item in the middle of the view. The items start
 * below a header of `headHeight` px that stays on top of the view.
 */
export function scrollToShow(
  shape: ListShape,
  at: number,
  scrollTop: number,
  viewHeight: number,
  how: 'nearest' | 'center',
  headHeight = 0,
): number {
  const top = headHeight + topOf(shape, at);
  const height = topOf(shape, at + 1) - topOf(shape, at);
  if (how === 'center') return Math.max(0, Math.round(top - headHeight - (viewHeight - headHeight - height) / 2));
  if (top - headHeight < scrollTop) return Math.max(0, top - headHeight);
  if (top + height > scrollTop + viewHeight) return top + height - viewHeight;
  return scrollTop;
}
