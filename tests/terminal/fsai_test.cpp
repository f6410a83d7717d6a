// Placeholder until the window tests land.
