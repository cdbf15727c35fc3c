// The state of every client for one declaration year, and the time left.
import type { ClientEntry, HistoryEntry } from './types';

export type ClientStateKind = 'unread' | 'errors' | 'warnings' | 'ready';

/** Where one client stands for a year. */
export interface ClientYearState {
  readonly kind: ClientStateKind;
  /** The errors or warnings counted at the last reading. */
  readonly count: number;
  readonly readAt: number | null;
  /** The last of each kind of save or print, when there was one. */
  readonly pack: HistoryEntry | null;
  readonly das: HistoryEntry | null;
  readonly print: HistoryEntry | null;
}

function last(history: readonly HistoryEntry[], kind: HistoryEntry['kind']): HistoryEntry | null {
  let found: HistoryEntry | null = null;
  for (const h of history) if (h.kind === kind && (found === null || h.at >= found.at)) found = h;
  return found;
}

export function clientYearState(client: ClientEntry, year: number): ClientYearState {
  const kept = client.years.find((y) => y.year === year);
  const history = kept?.history ?? [];
  const base = { pack: last(history, 'pack'), das: last(history, 'das'), print: last(history, 'print') };
  if (!kept || kept.status.readAt === null) return { kind: 'unread', count: 0, readAt: null, ...base };
  const { errors, warnings, readAt } = kept.status;
  if (errors > 0) return { kind: 'errors', count: errors, readAt, ...base };
  if (warnings > 0) return { kind: 'warnings', count: warnings, readAt, ...base };
  return { kind: 'ready', count: 0, readAt, ...base };
}

/** Whole days from `today` to 31 January of the year after `year`; negative once it passed. */
export function daysLeft(year: number, today: Date): number {
  const deadline = Date.UTC(year + 1, 0, 31);
  const now = Date.UTC(today.getFullYear(), today.getMonth(), today.getDate());
  return Math.round((deadline - now) / 86_400_000);
}

/** The year whose declaration is due next: last year's until 31 January, then this year's. */
export function campaignYear(today: Date): number {
  return today.getMonth() === 0 ? today.getFullYear() - 1 : today.getFullYear();
}

/** The latest year a client has work for, or null. */
export function latestYear(client: ClientEntry): number | null {
  return client.years.reduce<number | null>((best, y) => (best === null || y.year > best ? y.year : best), null);
}
