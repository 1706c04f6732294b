#!/usr/bin/env bash
# Takes the README's picture of velmaro-lsp in Neovim, docs/nvim.png: a
# program in a folder marked with .velmaro, its diagnostics underlined and
# listed at the ends of their lines, and the explanation of one on hover.
# Needs a release build and the xvfb, xterm, neovim and imagemagick packages;
# xvfb-run starts the display:
#
#   xvfb-run -a -s "-screen 0 1280x800x24" bash docs/nvim-screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
trap 'kill "$term" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/config/nvim/lua" "$work/curso"
cp editors/nvim/velmaro.lua "$work/config/nvim/lua/"
touch "$work/curso/.velmaro"
printf '%s\n' 'int edad = 20;' 'float peso altura;' 'String nombre = "Ana";' \
  'edad = edad + 1;' 'peso = edad * 2,5;' 'talla = peso / 2;' >"$work/curso/programa.txt"
cat >"$work/config/nvim/init.lua" <<LUA
vim.o.termguicolors = true
vim.o.number = true
vim.api.nvim_set_hl(0, 'NormalFloat', { bg = '#313244', fg = '#e0e0e0' })
require('velmaro').setup({ cmd = { '$root/build/release/lsp/velmaro-lsp' } })
vim.diagnostic.config({ virtual_text = { prefix = '●' }, severity_sort = true })
-- Once the diagnostics are in, the cursor on the undeclared name of the last
-- line, and its hover.
vim.defer_fn(function()
  vim.api.nvim_win_set_cursor(0, { 6, 0 })
  vim.lsp.buf.hover()
end, 2500)
LUA
cd "$work/curso"
XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work XDG_CACHE_HOME=$work XDG_DATA_HOME=$work \
  xterm -geometry 100x28+0+0 -fa 'DejaVu Sans Mono' -fs 12 -bg '#1e1e2e' -fg '#e0e0e0' \
  -e nvim programa.txt &
term=$!
win=$(xdotool search --sync --onlyvisible --class xterm | head -n 1)
sleep 4
import -window "$win" "$root/docs/nvim.png"
