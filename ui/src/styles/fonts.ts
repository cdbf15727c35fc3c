// Bundled with the page: the window has no network, and the policy forbids other origins.
import '@fontsource-variable/plus-jakarta-sans/wght.css';
import './fonts.css';
import '@fontsource/ibm-plex-mono/latin-400.css';
import '@fontsource/ibm-plex-mono/latin-500.css';
import '@fontsource/ibm-plex-mono/latin-700.css';
