import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { drawnRange, scrollToShow, topOf, type ListShape } from './windowMath';

/** What a windowed list draws, and how to move its view. */
export interface WindowedList<E extends HTMLElement> {
  readonly box: { current: E | null };
  readonly first: number;
  readonly last: number;
  /** Height of the blank before the first drawn item and after the last, in px. */
  readonly before: number;
  readonly after: number;
  readonly onScroll: (e: Event) => void;
  /** Scrolls so that item `at` is whole in view (or in its middle). */
  show(at: number, how?: 'nearest' | 'center'): void;
  /** Back to the top. */
  toTop(): void;
}

/**
 * Draws only the items in view of a scrolling box (plus `overscan` on each
 * side); the others are blank space of the right height. The box's height is
 * followed as the window is resized; `minHeight` stands in until it is measured.
 */
export function useWindowedList<E extends HTMLElement>(
  shape: ListShape,
  options: { readonly overscan: number; readonly minHeight: number; readonly headHeight?: number },
): WindowedList<E> {
  const box = useRef<E>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(options.minHeight);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const observer = new ResizeObserver(() => setViewHeight(Math.max(options.minHeight, el.clientHeight)));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const { first, last } = drawnRange(shape, scrollTop, viewHeight, options.overscan);
  const total = topOf(shape, shape.count);
  const moveTo = (top: number) => {
    const el = box.current;
    if (!el) return;
    el.scrollTop = top;
    setScrollTop(el.scrollTop);
  };
  return {
    box,
    first,
    last,
    before: topOf(shape, first),
    after: total - topOf(shape, last),
    onScroll: (e) => setScrollTop((e.currentTarget as HTMLElement).scrollTop),
    show(at, how = 'nearest') {
      const el = box.current;
      if (!el || at < 0 || at >= shape.count) return;
      moveTo(scrollToShow(shape, at, el.scrollTop, el.clientHeight || viewHeight, how, options.headHeight ?? 0));
    },
    toTop: () => moveTo(0),
  };
}
