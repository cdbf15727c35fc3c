import { useEffect } from 'preact/hooks';
import type { FocusRequest } from '../app/model';
import { useModels } from './context';

/**
 * Serves the model's focus requests of the given kinds once this component has
 * drawn: a request made with a change of step is served by the new step.
 */
export function useFocusRequest(kinds: readonly FocusRequest['kind'][], serve: (request: FocusRequest) => void): void {
  const { wf } = useModels();
  const request = wf.focusRequest.value;
  useEffect(() => {
    if (request === null || !kinds.includes(request.kind)) return;
    const taken = wf.takeFocusRequest(kinds);
    if (taken) serve(taken);
  }, [request]);
}

/** Moves the focus along a list with the arrow keys, Home and End; gives the index to go to, or null. */
export function rovingTarget(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return Math.min(count - 1, at + 1);
    case 'ArrowUp':
      return Math.max(0, at - 1);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}
