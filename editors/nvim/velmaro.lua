-- velmaro-lsp in Neovim 0.7 and later: the findings of VELMARO's analyses as
-- diagnostics while typing, their explanations on hover (K) and the certain
-- fixes as code actions.
--
-- Put this file in a folder of 'runtimepath' as lua/velmaro.lua and call, in
-- init.lua:
--   require('velmaro').setup()            -- or setup({ cmd = { '/path/to/velmaro-lsp' } })
-- Files of filetype "velmaro" get the server, and so do the *.txt files in a
-- folder that holds (or lies under one that holds) a .velmaro marker file.
local M = {}

local clients = {} -- one client for each folder of programs

local function root_of(file)
  local marker = vim.fn.findfile('.velmaro', vim.fn.fnamemodify(file, ':p:h') .. ';')
  if marker == '' then return nil end
  return vim.fn.fnamemodify(marker, ':p:h')
end

local function attach(buf, cmd)
  local file = vim.api.nvim_buf_get_name(buf)
  local root = root_of(file) or vim.fn.getcwd()
  local id = clients[root]
  if not id or not vim.lsp.get_client_by_id(id) then
    id = vim.lsp.start_client({ name = 'velmaro', cmd = cmd, root_dir = root })
    clients[root] = id
  end
  if id then vim.lsp.buf_attach_client(buf, id) end
end

function M.setup(opts)
  local cmd = (opts or {}).cmd or { 'velmaro-lsp' }
  local group = vim.api.nvim_create_augroup('velmaro', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufNewFile', 'BufRead' }, {
    group = group,
    pattern = '*.txt',
    callback = function(args)
      if root_of(vim.api.nvim_buf_get_name(args.buf)) then vim.bo[args.buf].filetype = 'velmaro' end
    end,
  })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'velmaro',
    callback = function(args) attach(args.buf, cmd) end,
  })
end

return M
