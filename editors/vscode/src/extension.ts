// Starts velmaro-lsp for the documents of language "velmaro" and for the *.txt
// files in a folder that holds (or lies under one that holds) a .velmaro
// marker file.
import * as path from 'path';
import { ExtensionContext, Uri, workspace } from 'vscode';
import { DocumentSelector, LanguageClient, ServerOptions } from 'vscode-languageclient/node';

let client: LanguageClient | undefined;

// The *.txt files of each marked folder of the workspace.
async function markedFolders(): Promise<DocumentSelector> {
  const markers: Uri[] = await workspace.findFiles('**/.velmaro', '**/node_modules/**');
  return markers.map((marker) => ({
    scheme: 'file',
    pattern: path.posix.join(path.dirname(marker.fsPath).split(path.sep).join('/'), '**', '*.txt'),
  }));
}

export async function activate(context: ExtensionContext): Promise<void> {
  const command = workspace.getConfiguration('velmaro').get<string>('serverPath', 'velmaro-lsp');
  const server: ServerOptions = { command, args: ['--stdio'] };
  const documentSelector: DocumentSelector = [{ language: 'velmaro' }, ...(await markedFolders())];
  client = new LanguageClient('velmaro', 'VELMARO', server, { documentSelector });
  context.subscriptions.push(client);
  await client.start();
}

export async function deactivate(): Promise<void> {
  await client?.stop();
}
