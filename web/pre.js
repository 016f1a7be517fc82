// Runs before the game's main(): the player's data folder lives in IndexedDB
// (read in before main() starts), and the game flushes it after every save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tempolane-player-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('tempolane: the player data could not be read from IndexedDB (' + error + '); starting without it');
    removeRunDependency('tempolane-player-data');
  });
});

// One flush at a time; a save during a flush asks for one more after it.
(function () {
  var flushing = false;
  var again = false;
  Module.tempolanePersist = function () {
    if (flushing) {
      again = true;
      return;
    }
    flushing = true;
    FS.syncfs(false, function (error) {
      flushing = false;
      if (error) console.warn('tempolane: the player data could not be written to IndexedDB (' + error + ')');
      else Module.tempolaneFlushes = (Module.tempolaneFlushes || 0) + 1;
      if (again) {
        again = false;
        Module.tempolanePersist();
      }
    });
  };
})();
