// The game module. Its classes register themselves with the engine layer when the
// program starts; the module has no start-up logic of its own.
