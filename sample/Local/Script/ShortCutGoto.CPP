// 快捷跳转的入口：每个函数准备好变量，再进入对应的章节。
func JumpCh1()
{
	EXT_GOTO("MAIN00");
}

func JumpCh2()
{
	RSET("F_DAY", "0");
	RSET("F_LOVE", "1");
	RSET("F_UMB", "1");
	EXT_GOTO("MAIN01");
}

func JumpCh3()
{
	RSET("F_DAY", "4");
	RSET("F_LOVE", "3");
	RSET("F_UMB", "1");
	RSET("F_CHO", "2");
	EXT_GOTO("MAIN02");
}

func main()
{
	EXT_GOTO("MAIN00");
}
