-- Coroutines spend the input's budget too.
while true do
  coroutine.resume(coroutine.create(function() while true do end end))
end
