// Reserved example domains until the maker's real addresses are given.

/** The maker's web site. */
export const MAKER_SITE_URL = 'https://nembra.example';

/** The maker's online declaration platform, where the pack is imported. */
export const PLATFORM_URL = 'https://declaration.nembra.example';
