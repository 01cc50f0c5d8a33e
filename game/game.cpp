// Anchors the game library so it links even before every subsystem has sources.
