import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { rovingTarget } from '../focus';

/** How a list with one Tab stop finds and shows its items. */
export interface RovingOptions<E extends HTMLElement> {
  readonly count: number;
  /** The element that holds the items, each element of item n marked data-at="n". */
  readonly box: { current: E | null };
  /** Brings item `at` into the drawn part of the list, in the middle of the view when asked. */
  readonly show: (at: number, how: 'nearest' | 'center') => void;
}

/**
 * A list that is one Tab stop: the arrows, Home and End move between its items
 * (drawn or not), and the item last reached keeps the stop. The focus lands
 * on the same kind of control (its data-cell) in the item reached, once drawn.
 */
export function useRovingFocus<E extends HTMLElement>(options: RovingOptions<E>) {
  const { count, box, show } = options;
  const [active, setActive] = useState(0);
  const pending = useRef<{ at: number; selector: string; center: boolean } | null>(null);
  const [, redraw] = useState(0);

  // Before the next key press can arrive, so that held arrow keys move item by item.
  const focusPending = () => {
    const want = pending.current;
    const root = box.current;
    if (!want || !root) return;
    const parts = [...root.querySelectorAll<HTMLElement>(`[data-at="${want.at}"]`)];
    if (parts.length === 0) return;
    pending.current = null;
    const target =
      parts
        .map((el) => (el.matches(want.selector) ? el : el.querySelector<HTMLElement>(want.selector)))
        .find((el) => el) ??
      parts
        .map((el) => (el.matches('button, input') ? el : el.querySelector<HTMLElement>('button, input')))
        .find((el) => el);
    target?.focus({ preventScroll: true });
    // Brought from afar (an issue located): in the middle of the window, not cut at its edge.
    if (want.center) target?.scrollIntoView({ block: 'center', inline: 'nearest' });
  };
  useLayoutEffect(focusPending);

  /** Moves the stop to item `at` and the focus to `selector` in it (or its first control). */
  const focusAt = (at: number, selector = 'button, input', how: 'nearest' | 'center' = 'nearest') => {
    if (at < 0 || at >= count) return;
    show(at, how);
    setActive(at);
    pending.current = { at, selector, center: how === 'center' };
    focusPending();
    if (pending.current) redraw((n) => n + 1);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const from = e.target as HTMLElement;
    const item = from.closest<HTMLElement>('[data-at]');
    if (!item) return;
    const at = Number(item.dataset['at']);
    const next = rovingTarget(e.key, at, count);
    if (next === null || next === at) return;
    e.preventDefault();
    const cell = from.dataset['cell'];
    focusAt(next, cell ? `[data-cell="${cell}"]` : 'button, input');
  };
  const onFocusIn = (e: FocusEvent) => {
    const at = (e.target as HTMLElement).closest<HTMLElement>('[data-at]')?.dataset['at'];
    if (at !== undefined && Number(at) !== active) setActive(Number(at));
  };
  return { active: Math.max(0, Math.min(active, count - 1)), focusAt, onKeyDown, onFocusIn };
}
