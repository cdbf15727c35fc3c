import { useRef } from 'preact/hooks';
import { counted, fill } from '../domain';
import { useLang, useModels } from './context';
import { useFocusRequest } from './focus';
import { IssueGroups } from './IssueGroups';

/** Every warning, one line per kind with a count of employees, each kind opening to its warnings. */
export function WarningGroups() {
  const { wf } = useModels();
  const { t, lang } = useLang();
  const heading = useRef<HTMLHeadingElement>(null);
  useFocusRequest(['warnings'], () => {
    heading.current?.focus();
    heading.current?.scrollIntoView({ block: 'start' });
  });
  return (
    <IssueGroups
      tone="warning"
      id="warnings-panel"
      title={t('warningsTitle')}
      headingRef={heading}
      hint={fill(t('warningsCount'), { warnings: counted(wf.warnings.value.length, 'warning', lang) })}
      groups={wf.warningGroups.value}
      onPick={wf.pick}
    />
  );
}
