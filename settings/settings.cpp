// Settings store: in progress.
