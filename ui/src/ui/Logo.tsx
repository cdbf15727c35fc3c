// The maker's wordmark, drawn with strokes in the current text colour so it
// follows whatever tone surrounds it and needs no font.
export function NembraLogo() {
  return (
    <svg
      class="logo"
      role="img"
      aria-label="Nembra"
      viewBox="0 0 51 12"
      height="12"
      width="51"
      fill="none"
      stroke="currentColor"
      stroke-width="1.6"
      stroke-linecap="round"
      stroke-linejoin="round"
    >
      <path d="M1 11V1l6 10V1" />
      <path d="M10.4 7.7h6a3 3.2 0 1 0-0.9 2.3" />
      <path d="M19.5 11V4.6m0 2.2a2 2 0 0 1 4 0V11m0-4.2a2 2 0 0 1 4 0V11" />
      <path d="M30.3 1v10" />
      <circle cx="33.3" cy="7.8" r="3" />
      <path d="M39.3 11V4.6m0 2.6a2.7 2.7 0 0 1 3.4-2.5" />
      <circle cx="46.3" cy="7.8" r="3" />
      <path d="M49.3 4.6V11" />
    </svg>
  );
}
