import { fill, LANGUAGES } from '../domain';
import type { TextKey } from '../i18n/texts';
import { MAKER_SITE_URL } from '../platform/links';
import { useLang, useModels } from './context';
import { ExternalLink } from './ExternalLink';
import { NembraLogo } from './Logo';

function LanguageSwitch() {
  const { language } = useModels();
  const { t, lang } = useLang();
  return (
    <div class="lang-switch" role="group" aria-label={t('langGroup')}>
      {LANGUAGES.map(({ code, label }) => (
        <button
          type="button"
          key={code}
          lang={code}
          aria-pressed={lang === code}
          data-selected={lang === code}
          onClick={() => language.setLang(code)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

const STEP_LABELS: readonly TextKey[] = ['stepFolder', 'stepReview', 'stepExport'];

function StepIndicator() {
  const { wf } = useModels();
  const { t } = useLang();
  const current = wf.screen.value;
  const blocked = wf.errors.value.length > 0;
  return (
    <ol class="steps">
      {STEP_LABELS.map((key, k) => {
        // The review is not done while errors stand, even with the export step on screen.
        const state = k < current ? (k === 1 && blocked ? 'blocked' : 'done') : k === current ? 'current' : 'todo';
        return (
          <li key={key} data-state={state} aria-current={k === current ? 'step' : undefined}>
            {k > 0 && <span class="steps-joint" aria-hidden="true" />}
            <span class="steps-badge" title={state === 'blocked' ? t('stepBlocked') : undefined}>
              {state === 'done' ? '✓' : state === 'blocked' ? '!' : k + 1}
            </span>
            <span class="steps-label">{t(key)}</span>
          </li>
        );
      })}
    </ol>
  );
}

/** The year being declared, in sight on every step that shows a folder. */
function YearPill() {
  const { wf } = useModels();
  const { t } = useLang();
  if (wf.screen.value === 0) return null;
  return (
    <span class="year-pill mono" dir="ltr">
      {fill(t('yearPill'), { annee: wf.annee.value })}
    </span>
  );
}

export function Header() {
  const { t } = useLang();
  return (
    <header class="header">
      <div class="header-row">
        <span class="wordmark">QUARTALO</span>
        <ExternalLink href={MAKER_SITE_URL} class="maker-badge">
          {t('by')} <NembraLogo />
        </ExternalLink>
        <span class="offline-badge">{t('offline')}</span>
        <div class="header-end">
          <YearPill />
          <LanguageSwitch />
          <StepIndicator />
        </div>
      </div>
    </header>
  );
}

export function Footer() {
  const { t } = useLang();
  return (
    <footer class="footer">
      QUARTALO — {t('footerProduct')}{' '}
      <ExternalLink href={MAKER_SITE_URL} class="footer-logo">
        <NembraLogo />
      </ExternalLink>{' '}
      · {t('footerNote')}
    </footer>
  );
}
