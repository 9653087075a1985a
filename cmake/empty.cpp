// Placeholder so that a module without sources still builds.
