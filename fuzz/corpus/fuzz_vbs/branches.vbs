x = 5 : y = "5"
If x = y Then z = 1 Else z = 2
If x > 3 Then
  z = z & "big"
ElseIf x < 0 Then
  z = -z
Else
  z = Null
End If
Select Case x
  Case 1, 2, 3
    r = "low"
  Case Is > 4
    r = "high"
  Case Else
    r = "?"
End Select
r = (x Mod 3) \ 2 ^ -x And Not x Or x Xor 1 Eqv 2 Imp 3
