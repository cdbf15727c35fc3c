import { memo } from 'preact/compat';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { EmployeeRecord, IssueGroup, Lang, ValidationIssue } from '../domain';
import { counted, fill, groupTitle, issueMessage } from '../domain';
import { employeeOf } from '../app/review';
import { useLang, useModels } from './context';
import { rovingTarget, useFocusRequest } from './focus';
import { idOf } from './IssuePanel';
import { EmployeeTag } from './Isolate';

// A group may hold thousands of warnings; only the items in view are drawn, each
// one line high (ITEM_HEIGHT px, held by the style sheet), the full text in its tooltip.
const ITEM_HEIGHT = 28;
const LIST_HEIGHT = 224;
const OVERSCAN = 6;

interface ItemProps {
  issue: ValidationIssue;
  employee: EmployeeRecord | null;
  lang: Lang;
  at: number;
  tabbable: boolean;
  pick: (issue: ValidationIssue) => void;
}

function ItemView({ issue, employee, lang, at, tabbable, pick }: ItemProps) {
  const message = issueMessage(lang, issue);
  return (
    <li>
      <button
        type="button"
        class="group-item"
        data-at={at}
        tabIndex={tabbable ? 0 : -1}
        title={message}
        onClick={() => pick(issue)}
      >
        {employee && (
          <>
            <span class="issue-tag" dir="ltr">
              <EmployeeTag employee={employee} />
            </span>{' '}
          </>
        )}
        <span class="group-item-text">{message}</span>
      </button>
    </li>
  );
}

const Item = memo(
  ItemView,
  (a, b) =>
    a.issue === b.issue && a.employee === b.employee && a.lang === b.lang && a.at === b.at && a.tabbable === b.tabbable,
);

function GroupItems({ group }: { group: IssueGroup }) {
  const { wf } = useModels();
  const { lang } = useLang();
  const scan = wf.scan.value;
  const box = useRef<HTMLUListElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [active, setActive] = useState(0);
  const pendingFocus = useRef<number | null>(null);
  const count = group.issues.length;
  const current = Math.min(active, count - 1);
  const first = Math.max(0, Math.floor(scrollTop / ITEM_HEIGHT) - OVERSCAN);
  const last = Math.min(count, Math.ceil((scrollTop + LIST_HEIGHT) / ITEM_HEIGHT) + OVERSCAN);

  useLayoutEffect(() => {
    if (pendingFocus.current === null) return;
    box.current?.querySelector<HTMLElement>(`[data-at="${pendingFocus.current}"]`)?.focus();
    pendingFocus.current = null;
  });

  const onKeyDown = (e: KeyboardEvent) => {
    const next = rovingTarget(e.key, current, count);
    if (next === null || !box.current) return;
    e.preventDefault();
    const el = box.current;
    // Bring the item into the drawn window first; it takes the focus once drawn.
    if (next * ITEM_HEIGHT < el.scrollTop) el.scrollTop = next * ITEM_HEIGHT;
    else if ((next + 1) * ITEM_HEIGHT > el.scrollTop + el.clientHeight) {
      el.scrollTop = (next + 1) * ITEM_HEIGHT - el.clientHeight;
    }
    setScrollTop(el.scrollTop);
    setActive(next);
    pendingFocus.current = next;
  };

  const pick = (issue: ValidationIssue) => wf.locate(issue);
  return (
    <ul
      class="group-items"
      ref={box}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      onKeyDown={onKeyDown}
      onFocusIn={(e) => {
        const at = (e.target as HTMLElement).closest<HTMLElement>('[data-at]')?.dataset['at'];
        if (at !== undefined) setActive(Number(at));
      }}
    >
      {first > 0 && <li class="spacer" aria-hidden="true" style={{ height: `${first * ITEM_HEIGHT}px` }} />}
      {group.issues.slice(first, last).map((issue, i) => (
        <Item
          key={idOf(issue)}
          issue={issue}
          employee={employeeOf(scan, issue)}
          lang={lang}
          at={first + i}
          tabbable={first + i === current}
          pick={pick}
        />
      ))}
      {last < count && <li class="spacer" aria-hidden="true" style={{ height: `${(count - last) * ITEM_HEIGHT}px` }} />}
    </ul>
  );
}

/** Every warning, one line per kind with a count of employees, each kind opening to its warnings. */
export function WarningGroups() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const groups = wf.warningGroups.value;
  const total = wf.warnings.value.length;
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const heading = useRef<HTMLHeadingElement>(null);
  useFocusRequest(['warnings'], () => {
    heading.current?.focus();
    heading.current?.scrollIntoView({ block: 'start' });
  });
  if (groups.length === 0) return null;
  const toggle = (code: string) => {
    const next = new Set(open);
    if (!next.delete(code)) next.add(code);
    setOpen(next);
  };
  return (
    <section class="issue-panel" data-tone="warning" id="warnings-panel">
      <h3 class="issue-title" ref={heading} tabIndex={-1}>
        {t('warningsTitle')}
      </h3>
      <p class="issue-hint">{fill(t('warningsCount'), { warnings: counted(total, 'warning', lang) })}</p>
      <ul class="group-list">
        {groups.map((group) => {
          const isOpen = open.has(group.code);
          return (
            <li key={group.code} data-code={group.code}>
              <button
                type="button"
                class="group-toggle"
                aria-expanded={isOpen}
                onClick={() => toggle(group.code)}
              >
                <span class="group-caret" aria-hidden="true">
                  ▸
                </span>{' '}
                ⚠ {groupTitle(lang, group)}
              </button>
              {isOpen && <GroupItems group={group} />}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
