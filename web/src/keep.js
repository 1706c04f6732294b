// The student's text kept in the browser's storage as it is typed, so that
// a reload, a closed tab or a crash loses nothing: the page offers it back
// at its start. Storage that is full, disabled or missing keeps nothing and
// says nothing; the question before leaving the page still stands.
const kKey = 'velmaro.texto';

// `storage` is the page's localStorage (or null).
export function createKeeper(storage) {
  return {
    // The text last kept and its editor's caption, or null.
    kept() {
      try {
        const kept = JSON.parse(storage?.getItem(kKey) ?? 'null');
        return kept && typeof kept.text === 'string' && kept.text !== '' ? kept : null;
      } catch {
        return null;
      }
    },
    keep(text, caption) {
      try {
        storage?.setItem(kKey, JSON.stringify({ text, caption }));
      } catch {
        // Too big for the storage: an older text would be the wrong one to
        // offer back.
        this.forget();
      }
    },
    forget() {
      try {
        storage?.removeItem(kKey);
      } catch {
        // No storage at all.
      }
    },
  };
}
