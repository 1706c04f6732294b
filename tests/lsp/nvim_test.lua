-- velmaro-lsp in a real editor: headless Neovim with editors/nvim/velmaro.lua
-- opens a program with findings in a folder of programs, and the diagnostics
-- follow its edits.
--
-- VELMARO_LSP=velmaro-lsp VELMARO_EDITORS=editors nvim --headless --clean -c 'luafile nvim_test.lua'
local function fail(message)
  io.stderr:write('FAIL: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local ok, err = pcall(function()
  package.path = os.getenv('VELMARO_EDITORS') .. '/nvim/?.lua;' .. package.path
  require('velmaro').setup({ cmd = { os.getenv('VELMARO_LSP') } })

  local folder = vim.fn.tempname()
  vim.fn.mkdir(folder .. '/semana1', 'p')
  vim.fn.writefile({}, folder .. '/.velmaro')
  local file = folder .. '/semana1/programa.txt'
  -- Two foreign characters (the second after an accent, two bytes on), the
  -- string that holds them, a missing comma and an undeclared name.
  vim.fn.writefile({ 'String s = "áñ";', 'float x y;', 'z = 1;' }, file)
  vim.cmd('edit ' .. vim.fn.fnameescape(file))

  -- lnum and col as Neovim keeps them: 0-based lines, byte columns.
  local function seen()
    local list = {}
    for _, d in ipairs(vim.diagnostic.get(0)) do
      table.insert(list, string.format('%d:%d:%s', d.lnum, d.col, d.code))
    end
    table.sort(list)
    return table.concat(list, ' ')
  end
  local function expect(want, label)
    vim.wait(10000, function() return seen() == want end, 50)
    if seen() ~= want then error(label .. ': diagnostics ' .. seen() .. ', not ' .. want) end
  end

  if vim.bo.filetype ~= 'velmaro' then error('the marker did not make the file a program') end
  expect('0:11:VM403 0:12:VM101 0:14:VM101 1:8:VM206 2:0:VM404', 'on opening')
  vim.api.nvim_buf_set_lines(0, 0, 0, false, { '' })
  expect('1:11:VM403 1:12:VM101 1:14:VM101 2:8:VM206 3:0:VM404', 'after a line above')
  vim.api.nvim_buf_set_lines(0, 2, 3, false, { 'float x, y;' })
  expect('1:11:VM403 1:12:VM101 1:14:VM101 3:0:VM404', 'with the comma')
  vim.api.nvim_buf_set_lines(0, 1, 4, false, { 'String s;', 'float x, y;', 'x = 1;' })
  expect('', 'when clean')
end)
if not ok then fail(tostring(err)) end
vim.cmd('qall!')
