<?xml version="1.0" encoding="utf-8"?>
<!-- What every page of the documentation shares: the page's head with its
     style sheet, and the inline markup of its texts. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:variable name="common" select="document('_tdl_common.xml')/tdlcommon"/>

	<xsl:template name="head">
		<xsl:param name="title"/>
		<head>
			<meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
			<title><xsl:value-of select="$title"/></title>
			<link rel="stylesheet" href="../../_tdl_common.css" type="text/css"/>
		</head>
	</xsl:template>

	<xsl:template name="footer">
		<div class="footer"><xsl:value-of select="$common/label[@key='title']"/></div>
	</xsl:template>

	<xsl:template match="p"><p><xsl:apply-templates/></p></xsl:template>
	<xsl:template match="br"><br/></xsl:template>
	<xsl:template match="h2"><div class="header2"><xsl:apply-templates/></div></xsl:template>
	<xsl:template match="ul"><ul><xsl:apply-templates/></ul></xsl:template>
	<xsl:template match="li"><li><xsl:apply-templates/></li></xsl:template>
	<xsl:template match="code"><code><xsl:apply-templates/></code></xsl:template>
	<xsl:template match="o"><span class="objectname"><xsl:apply-templates/></span></xsl:template>
	<xsl:template match="m"><code><xsl:apply-templates/></code></xsl:template>
	<!-- An address as the page writes it, message links among them. -->
	<xsl:template match="a"><a href="{@href}"><xsl:apply-templates/></a></xsl:template>
	<!-- A page of the documentation, by its path from the page's folder. -->
	<xsl:template match="link"><a href="{@href}"><xsl:apply-templates/></a></xsl:template>
	<!-- A patcher opened by the program through a "zun:" link. -->
	<xsl:template match="openpatcher">
		<a href="zun:openfilefront/{@file}/{@file}"><xsl:apply-templates/></a>
	</xsl:template>
	<xsl:template match="key"><xsl:call-template name="keyname"><xsl:with-param name="key" select="."/></xsl:call-template></xsl:template>
</xsl:stylesheet>
